/*
 * Drives made-up touches through the UI system and checks which control receives them, in what
 * order and with what data. A typical case builds a canvas with overlapping images, hangs touch
 * probes or button listeners on them, then either taps or queues pointer events and runs a frame
 * to deliver them. The probes write to one journal in the fixture, so the order between controls
 * shows as well as the order within one. A parameterised test puts a front button inside a group
 * over a back button and varies what is switched off. Two tests check fading and draw order with
 * no touch at all.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/transform.hpp"
#include "ui/button.hpp"
#include "ui/canvas_group.hpp"
#include "ui/image.hpp"
#include "ui/text.hpp"
#include "ui_test_support.hpp"

namespace ui::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DispatchTest : public UiTest {
  protected:
    // Probes on different controls share the fixture's journal, and the label is what tells their
    // entries apart, as in "front.down". The object needs no Button: the probe itself takes the
    // touch.
    TouchProbe& probe(engine::GameObject& object, const std::string& label) {
        auto& p = object.addComponent<TouchProbe>();
        p.journal = &journal;
        p.label = label;
        return p;
    }
    std::vector<TouchProbe::Entry> journal;
};

TEST_F(DispatchTest, TheTopmostControlUnderThePointerTakesTheTouch) {
    engine::GameObject& canvas = makeCanvas();
    engine::GameObject& back = makeImage(canvas, "Back", at({100, 100}, {200, 200}));
    engine::GameObject& front = makeImage(canvas, "Front", at({200, 200}, {200, 200}));
    probe(back, "back");
    probe(front, "front");

    tap({250, 250});  // both cover it: the later sibling draws and catches on top
    tap({150, 150});  // only the back one
    EXPECT_THAT(whatHappened(journal), ElementsAre("front.down", "front.up", "front.click",
                                                   "back.down", "back.up", "back.click"));

    // Without this the six entries from the first two taps would still be there and the exact
    // match below would fail.
    journal.clear();
    // Sibling order decides who is on top, so moving Back to the end reverses the first result for
    // the same point (250, 250), with no rectangle changed.
    back.transform().setAsLastSibling();
    tap({250, 250});
    EXPECT_THAT(whatHappened(journal), ElementsAre("back.down", "back.up", "back.click"));
}

TEST_F(DispatchTest, AHigherSortOrderCanvasIsOnTopWhateverTheCreationOrder) {
    // The overlay is created first on purpose. If creation order decided, the Hud made after it
    // would lie on top and "stick" would take the tap; order 10 against 0 has to win.
    engine::GameObject& overlay = makeCanvas("Overlay", 10);
    engine::GameObject& hud = makeCanvas("Hud", 0);
    probe(makeImage(overlay, "Dialog", at({0, 0}, {300, 300})), "dialog");
    probe(makeImage(hud, "Stick", at({0, 0}, {300, 300})), "stick");
    tap({10, 10});
    EXPECT_THAT(whatHappened(journal), ElementsAre("dialog.down", "dialog.up", "dialog.click"));
    // Fatal on failure, because back() on an empty list in the next check would be undefined. The
    // list runs from bottom to top, so the canvas with the highest order comes last.
    ASSERT_EQ(ui->canvasesInOrder().size(), 2u);
    EXPECT_EQ(&ui->canvasesInOrder().back()->gameObject(), &overlay);
}

// The caption fills the button and is the graphic actually hit, but it has no handler of its own.
// The touch therefore climbs to the parent, whose Button counts the click, while hitTest still
// reports the Text and not the control that reacts.
TEST_F(DispatchTest, AGraphicsTouchBelongsToTheNearestControlAboveIt) {
    engine::GameObject& canvas = makeCanvas();
    engine::GameObject& button = makeImage(canvas, "Button", at({0, 0}, {200, 80}));
    int clicks = 0;
    button.addComponent<Button>().onClick.addListener([&] { ++clicks; });
    engine::GameObject& caption = makeElement(button, "Caption", stretched());
    caption.addComponent<Text>().text = "Play";
    tap({100, 40});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui->hitTest({100, 40}), caption.getComponent<Graphic>());
}

// What lies in front of a button, and who gets the tap.
struct PassCase {
    // Becomes the suffix of the generated test name, so it must be unique in the list and hold
    // only letters and digits.
    const char* name;
    // Receives only the front object; cases that need the group around it reach it through
    // groupOf.
    std::function<void(engine::GameObject& front)> arrange;
    const char* expectClicked;  // "front", "back" or "none"
};

class PassThrough : public DispatchTest, public ::testing::WithParamInterface<PassCase> {};

// Back covers 0 to 400 and Front 100 to 300 on both axes, so the tap at (150, 150) lies inside
// both. Three outcomes can be told apart: the front button reacts, the touch falls through to the
// back one, or the front catches it and nobody reacts, which leaves "none" in place.
TEST_P(PassThrough, DecidesWhoTakesTheTouch) {
    engine::GameObject& canvas = makeCanvas();
    engine::GameObject& back = makeImage(canvas, "Back", at({0, 0}, {400, 400}));
    engine::GameObject& group = makeElement(canvas, "Group", stretched());
    engine::GameObject& front = makeImage(group, "Front", at({100, 100}, {200, 200}));
    std::string clicked = "none";
    back.addComponent<Button>().onClick.addListener([&] { clicked = "back"; });
    front.addComponent<Button>().onClick.addListener([&] { clicked = "front"; });
    // Runs after both buttons exist, since one case fetches the front Button to change it, and
    // before the tap, so that the change is in force when the touch is dispatched.
    GetParam().arrange(front);
    tap({150, 150});
    EXPECT_EQ(clicked, GetParam().expectClicked);
}

// Relies on the front image being a direct child of the group element; an object without a parent
// would give a null pointer here.
engine::GameObject& groupOf(engine::GameObject& front) {
    return front.transform().parent()->gameObject();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PassThrough,
    ::testing::Values(
        PassCase{"FrontCatches", [](engine::GameObject&) {}, "front"},
        PassCase{"NonCatchingImageLetsThrough",
                 [](engine::GameObject& f) { f.getComponent<Image>()->raycastTarget = false; },
                 "back"},
        PassCase{"HiddenObjectLetsThrough", [](engine::GameObject& f) { f.setActive(false); },
                 "back"},
        PassCase{"DisabledImageLetsThrough",
                 [](engine::GameObject& f) { f.getComponent<Image>()->setEnabled(false); }, "back"},
        PassCase{"GroupNotBlockingLetsThrough",
                 [](engine::GameObject& f) {
                     // The flag on the group reaches the image below it: Front is no longer hit at
                     // all, so the search goes on to Back.
                     groupOf(f).addComponent<CanvasGroup>().blocksRaycasts = false;
                 },
                 "back"},
        PassCase{"NonInteractableGroupCatchesButNobodyReacts",
                 [](engine::GameObject& f) {
                     // Unlike the case above, the front image still stops the touch. Back must
                     // stay silent too, which is why "none" is expected and not "back".
                     groupOf(f).addComponent<CanvasGroup>().interactable = false;
                 },
                 "none"},
        PassCase{"SwitchedOffGroupHasNoEffect",
                 [](engine::GameObject& f) {
                     auto& g = groupOf(f).addComponent<CanvasGroup>();
                     // Either of these two flags alone would keep the front button from clicking,
                     // so a result of "front" shows that disabling the component cancels both.
                     g.interactable = false;
                     g.blocksRaycasts = false;
                     g.setEnabled(false);
                 },
                 "front"},
        PassCase{"GroupIgnoringParentsResetsTheEffect",
                 [](engine::GameObject& f) {
                     // The outer group alone would give "none", as in the earlier case. The second
                     // group, on the front object itself, cuts off what comes from above and is
                     // interactable, so the button works again.
                     groupOf(f).addComponent<CanvasGroup>().interactable = false;
                     f.addComponent<CanvasGroup>().ignoreParentGroups = true;
                 },
                 "front"},
        PassCase{"NonInteractableButtonStillCatches",
                 [](engine::GameObject& f) { f.getComponent<Button>()->interactable = false; },
                 "none"}),
    [](const auto& p) { return std::string(p.param.name); });

// Alphas multiply along the whole chain of parents: 0.8 from the image, times 0.5 from the panel,
// times 0.5 from the canvas, gives 0.2. Taking just the nearest group would give 0.4.
TEST_F(DispatchTest, CanvasGroupsFadeEveryGraphicBelowThem) {
    engine::GameObject& canvas = makeCanvas();
    engine::GameObject& panel = makeElement(canvas, "Panel", stretched());
    engine::GameObject& icon = makeImage(panel, "Icon", Placement{});
    icon.getComponent<Image>()->color.w = 0.8f;
    panel.addComponent<CanvasGroup>().alpha = 0.5f;
    canvas.addComponent<CanvasGroup>().alpha = 0.5f;
    EXPECT_FLOAT_EQ(icon.getComponent<Image>()->effectiveAlpha(), 0.2f);
}

// The press captures the pointer: Stick keeps getting events after the finger has moved over
// Other, and Other hears nothing, not even the up. A click needs the up to land on the pressed
// control, so none follows here.
TEST_F(DispatchTest, DragsAndTheUpGoToTheControlThatTookTheDown) {
    engine::GameObject& canvas = makeCanvas();
    probe(makeImage(canvas, "Stick", at({0, 0}, {200, 200})), "stick");
    probe(makeImage(canvas, "Other", at({300, 0}, {200, 200})), "other");
    ui->pointerDown(0, {100, 100});
    frame();
    ui->pointerMove(0, {150, 120});
    ui->pointerMove(0, {350, 120});  // leaves the stick, over the other control
    frame();
    ui->pointerUp(0, {350, 120});
    frame();
    EXPECT_THAT(whatHappened(journal),
                ElementsAre("stick.down", "stick.drag", "stick.drag", "stick.up"));  // no click
    // Entry 0 is the down and entry 1 the first drag. The delta is measured from the previous
    // move, (350, 120) minus (150, 120) = (200, 0), while pressPosition stays at the point of the
    // down.
    const PointerEvent& secondDrag = journal[2].event;
    EXPECT_EQ(secondDrag.position, glm::vec2(350, 120));
    EXPECT_EQ(secondDrag.pressPosition, glm::vec2(100, 100));
    EXPECT_EQ(secondDrag.delta, glm::vec2(200, 0));
}

// Events of two fingers are mixed within one frame and come out in the order they arrived. Moving
// pointer 1 neither drags Left nor spoils the click of pointer 0, and pointer 1 stays held because
// it is never lifted.
TEST_F(DispatchTest, PointersAreTrackedApart) {
    engine::GameObject& canvas = makeCanvas();
    probe(makeImage(canvas, "Left", at({0, 0}, {200, 200})), "left");
    probe(makeImage(canvas, "Right", at({300, 0}, {200, 200})), "right");
    ui->pointerDown(0, {100, 100});
    ui->pointerDown(1, {400, 100});
    ui->pointerMove(1, {410, 100});
    ui->pointerUp(0, {100, 100});
    frame();
    EXPECT_THAT(whatHappened(journal),
                ElementsAre("left.down", "right.down", "right.drag", "left.up", "left.click"));
    EXPECT_TRUE(ui->pointers().held(1));
    EXPECT_FALSE(ui->pointers().held(0));
}

// No canvas is built, so the pointer state has to work even when no control takes the touch. A
// press and release between two frames must show as both pressed and released, though held is
// already false; code that looked only at held would miss the tap. The position is that of the
// last event, (6, 5).
TEST_F(DispatchTest, PointerStateReadsAQuickTapForOneFrame) {
    ui->pointerDown(0, {5, 5});
    ui->pointerUp(0, {6, 5});
    frame();  // both arrived before this frame
    EXPECT_TRUE(ui->pointers().pressedThisFrame(0));
    EXPECT_TRUE(ui->pointers().releasedThisFrame(0));
    EXPECT_FALSE(ui->pointers().held(0));
    EXPECT_EQ(ui->pointers().position(0), glm::vec2(6, 5));
    // A frame without new events ends both one-frame flags.
    frame();
    EXPECT_FALSE(ui->pointers().pressedThisFrame(0));
    EXPECT_FALSE(ui->pointers().releasedThisFrame(0));

    // With the finger left down, the first frame uses up the pressed flag and the second leaves
    // just held.
    ui->pointerDown(0, {5, 5});
    frame();
    frame();
    EXPECT_FALSE(ui->pointers().pressedThisFrame(0));
    EXPECT_TRUE(ui->pointers().held(0));
    EXPECT_FALSE(ui->pointers().held(PointerState::kMaxPointers));  // out of range reads idle
}

// The five calls cover a negative index, the first index past the end, a NaN, an infinity and an
// index far out of range. Each must log once and reach nobody, although Area fills the screen and
// would catch a valid touch.
TEST_F(DispatchTest, BadPointerEventsAreDroppedWithALogLine) {
    engine::GameObject& canvas = makeCanvas();
    probe(makeImage(canvas, "Area", stretched()), "area");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ui->pointerDown(-1, {10, 10});
    ui->pointerDown(PointerState::kMaxPointers, {10, 10});
    ui->pointerDown(0, {nan, 10});
    ui->pointerMove(0, {10, std::numeric_limits<float>::infinity()});
    ui->pointerUp(99, {10, 10});
    frame();
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_EQ(log.count("Pointer event dropped"), 5u);
}

// One down and twice the bound in moves are queued before a single frame. The earliest events are
// kept, so the journal holds the down plus bound minus one drags, and the whole overflow is
// reported by one log line, not one per lost event.
TEST_F(DispatchTest, AFloodOfInputIsCutAtTheQueueBound) {
    engine::GameObject& canvas = makeCanvas();
    probe(makeImage(canvas, "Area", stretched()), "area");
    ui->pointerDown(0, {10, 10});
    for (std::size_t i = 0; i < 2 * UiSystem::kMaxQueuedEvents; ++i)
        ui->pointerMove(0, {10.0f + static_cast<float>(i % 7), 10});
    frame();
    EXPECT_EQ(journal.size(), UiSystem::kMaxQueuedEvents);  // the down and the first drags
    EXPECT_EQ(log.count("Too many input events"), 1u);
}

// Destruction takes effect for input at once but frees the object later in the frame. The second
// tap must therefore skip the doomed button and reach Back, giving one click each.
TEST_F(DispatchTest, AControlDestroyedByItsOwnHandlerGetsNoFurtherInput) {
    engine::GameObject& canvas = makeCanvas();
    engine::GameObject& back = makeImage(canvas, "Back", stretched());
    engine::GameObject& once = makeImage(canvas, "Once", at({0, 0}, {100, 100}));
    int backClicks = 0;
    int onceClicks = 0;
    back.addComponent<Button>().onClick.addListener([&] { ++backClicks; });
    once.addComponent<Button>().onClick.addListener([&] {
        ++onceClicks;
        device.destroy(once);
    });
    // Watches the object without keeping it alive, so it turns false once the object is freed.
    // After the frame the plain reference must not be used any more.
    const engine::Ref<engine::GameObject> handle(once);
    // Two taps in one frame: the second lands where the doomed button still is.
    ui->pointerDown(0, {50, 50});
    ui->pointerUp(0, {50, 50});
    ui->pointerDown(0, {50, 50});
    ui->pointerUp(0, {50, 50});
    frame();
    EXPECT_EQ(onceClicks, 1);
    EXPECT_EQ(backClicks, 1);  // the button is out of the way at once
    EXPECT_FALSE(handle);
    tap({50, 50});
    EXPECT_EQ(backClicks, 2);
}

// Covers both stages of a lost target: the first move arrives while the stick is marked for
// destruction, the second move and the up after it has been freed. None of them reaches the probe,
// yet the up still has to clear the held state of the pointer.
TEST_F(DispatchTest, AHandlerGoneBetweenDownAndUpIsSkipped) {
    engine::GameObject& canvas = makeCanvas();
    engine::GameObject& stick = makeImage(canvas, "Stick", stretched());
    probe(stick, "stick");
    ui->pointerDown(0, {10, 10});
    frame();
    device.destroy(stick);
    ui->pointerMove(0, {20, 10});
    frame();  // the drag arrives while the object is being destroyed; then it is freed
    ui->pointerMove(0, {30, 10});
    ui->pointerUp(0, {30, 10});
    frame();
    EXPECT_THAT(whatHappened(journal), ElementsAre("stick.down"));
    EXPECT_FALSE(ui->pointers().held(0));
}

// B is a child of A and so comes before A's sibling C; the walk goes down before it goes sideways.
// The nested canvas has no graphic of its own and just contributes D at its place among the
// siblings.
TEST_F(DispatchTest, DrawOrderIsParentsFirstThenSiblingsAndSkipsHiddenCanvases) {
    engine::GameObject& canvas = makeCanvas();
    engine::GameObject& a = makeImage(canvas, "A", Placement{});
    makeImage(a, "B", Placement{});
    engine::GameObject& c = makeImage(canvas, "C", Placement{});
    engine::GameObject& nested = makeElement(canvas, "Nested", stretched());
    nested.addComponent<Canvas>();
    makeImage(nested, "D", Placement{});
    std::vector<std::string> names;
    for (Graphic* g : ui->graphicsInDrawOrder()) names.push_back(g->gameObject().name());
    EXPECT_THAT(names, ElementsAre("A", "B", "C", "D"));

    names.clear();
    // Switching off the Canvas component is enough to drop D, with its object still active. Moving
    // C to the front changes the order in the same step, and A keeps its child B right behind it.
    nested.getComponent<Canvas>()->setEnabled(false);
    c.transform().setAsFirstSibling();
    for (Graphic* g : ui->graphicsInDrawOrder()) names.push_back(g->gameObject().name());
    EXPECT_THAT(names, ElementsAre("C", "A", "B"));
}

}  // namespace
}  // namespace ui::testing
