/*
 * Checks how anchors, pivots, offsets and canvas scale turn into screen rectangles in pixels, with
 * y growing upwards. Tests build small hierarchies from placements, run a layout pass or a whole
 * frame, and compare the rectangle with the plain Transform, since the two must agree. Tables
 * cover placement and sizing, and a separate test covers the scale formula alone. The rest change
 * something after setup, such as the screen size, the parent or the Transform, and check that the
 * layout follows or keeps the change. The last test covers lookup by path and needs no layout.
 */
#include <gtest/gtest.h>

#include "engine/transform.hpp"
#include "ui/canvas.hpp"
#include "ui/rect_transform.hpp"
#include "ui_test_support.hpp"

namespace ui::testing {
namespace {

// Takes the lower left corner and the size, not two corners. The tolerance of a thousandth of a
// pixel absorbs float rounding from scales and anchors.
void expectRect(const Rect& actual, glm::vec2 min, glm::vec2 size) {
    EXPECT_NEAR(actual.min.x, min.x, 1e-3f);
    EXPECT_NEAR(actual.min.y, min.y, 1e-3f);
    EXPECT_NEAR(actual.size.x, size.x, 1e-3f);
    EXPECT_NEAR(actual.size.y, size.y, 1e-3f);
}

// A panel on a root canvas and an element inside the panel, on one screen.
struct LayoutCase {
    const char* name;
    // In pixels, whereas the placements below are in canvas units; the two differ by the canvas
    // scale.
    glm::ivec2 screen;
    ScaleMode mode;
    float scaleFactor;      // ConstantPixelSize
    glm::vec2 reference;    // ScaleWithScreenSize
    float match;            // ScaleWithScreenSize
    // A placement lists anchor minimum, anchor maximum, pivot, anchored position and size delta,
    // in that order. The anchors are fractions of the parent, and the size delta is added to the
    // span between them.
    Placement panel;        // in the canvas
    Placement element;      // in the panel
    glm::vec2 expectedMin;  // the element's screen rectangle, pixels
    glm::vec2 expectedSize;
};

class LayoutTable : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

// One panel level lies between canvas and element, so an error in passing the parent's rectangle
// down shows up as well as one in the element's own arithmetic.
TEST_P(LayoutTable, PlacesTheElementOnScreen) {
    const LayoutCase& c = GetParam();
    // The screen size and the canvas settings have to be in place before layout(), which derives
    // the scale and the root rectangle from them.
    device.facts().screenWidth = c.screen.x;
    device.facts().screenHeight = c.screen.y;
    engine::GameObject& root = makeCanvas();
    auto* canvas = root.getComponent<Canvas>();
    canvas->scaleMode = c.mode;
    canvas->scaleFactor = c.scaleFactor;
    canvas->referenceResolution = c.reference;
    canvas->matchWidthOrHeight = c.match;
    engine::GameObject& panel = makeElement(root, "Panel", c.panel);
    engine::GameObject& element = makeElement(panel, "Element", c.element);
    // The layout pass is called directly, with no frame around it, so nothing but layout can have
    // produced the result.
    ui->layout();

    const auto* rect = element.getComponent<RectTransform>();
    expectRect(rect->screenRect(), c.expectedMin, c.expectedSize);
    // The laid-out Transform agrees with the rectangle: drawing reads the Transform.
    const glm::vec2 pivotOnScreen(element.transform().position());
    EXPECT_NEAR(pivotOnScreen.x, rect->position().x, 1e-3f);
    EXPECT_NEAR(pivotOnScreen.y, rect->position().y, 1e-3f);
}

constexpr auto kPixels = ScaleMode::ConstantPixelSize;
constexpr auto kScreen = ScaleMode::ScaleWithScreenSize;
// Fills the reference column in rows of constant pixel size, where it must have no effect. On a
// 1280 wide screen it would otherwise scale by 1.6 and the expected boxes would not match.
const glm::vec2 kNoReference{800, 600};

// InsideAnOffsetPanel traced: the panel's centre is (640 + 100, 360), so with 400 x 200 it starts
// at (540, 260). The element spans its full width and lower half, 400 x 100, less 20 in width,
// which gives 380 x 100; the centred pivot splits the loss, so it starts at (550, 260).
// MatchHeightTopLeft: the scale is 720 / 600 = 1.2, so 100 units become 120 pixels and the lower
// edge is at 720 - 120 = 600.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTable,
    ::testing::Values(
        LayoutCase{"StretchedWithMargins",
                   {1280, 720},
                   kPixels,
                   1,
                   kNoReference,
                   0,
                   stretched(),
                   stretched({-20, -40}),
                   {10, 20},
                   {1260, 680}},
        LayoutCase{"TopRightCorner",
                   {1280, 720},
                   kPixels,
                   1,
                   kNoReference,
                   0,
                   stretched(),
                   Placement{{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100}},
                   {1070, 610},
                   {200, 100}},
        LayoutCase{"DoubleScaleCanvas",
                   {1280, 720},
                   kPixels,
                   2,
                   kNoReference,
                   0,
                   stretched(),
                   at({10, 10}, {100, 50}),
                   {20, 20},
                   {200, 100}},
        LayoutCase{"ReferenceTripled",
                   {1920, 1080},
                   kScreen,
                   1,
                   {640, 360},
                   0,
                   stretched(),
                   Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}},
                   {810, 390},
                   {300, 300}},
        LayoutCase{"MatchHeightTopLeft",
                   {1280, 720},
                   kScreen,
                   1,
                   {800, 600},
                   1,
                   stretched(),
                   Placement{{0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 100}},
                   {0, 600},
                   {120, 120}},
        LayoutCase{"TallPhoneBottomBar",
                   {1125, 2436},
                   kScreen,
                   1,
                   {1125, 2436},
                   0.5f,
                   stretched(),
                   Placement{{0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {0, 200}},
                   {0, 50},
                   {1125, 200}},
        LayoutCase{"InsideAnOffsetPanel",
                   {1280, 720},
                   kPixels,
                   1,
                   kNoReference,
                   0,
                   Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {400, 200}},
                   Placement{{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-20, 0}},
                   {550, 260},
                   {380, 100}},
        LayoutCase{"PivotAtLowerLeftOfHalfScreen",
                   {1280, 720},
                   kScreen,
                   1,
                   {640, 360},
                   0,
                   Placement{{0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}},
                   Placement{{0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}},
                   {650, 10},
                   {20, 20}}),
    [](const auto& p) { return std::string(p.param.name); });

// The two ratios are averaged as logarithms, so doubling and halving cancel out: for 1600 / 800 =
// 2 and 300 / 600 = 0.5 the middle is 1, where a plain average would give 1.25. A match of 0 takes
// the width ratio alone and 1 the height ratio alone.
TEST(ScaleForScreen, BlendsWidthAndHeightRatiosLogarithmically) {
    EXPECT_FLOAT_EQ(scaleForScreen({1600, 1200}, {800, 600}, 0.5f), 2.0f);
    EXPECT_FLOAT_EQ(scaleForScreen({1600, 300}, {800, 600}, 0.5f), 1.0f);  // x2 and /2
    EXPECT_FLOAT_EQ(scaleForScreen({1600, 300}, {800, 600}, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(scaleForScreen({1600, 300}, {800, 600}, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(scaleForScreen({1600, 300}, {800, 600}, 7.0f), 0.5f);  // match clamped
    // A zero on one axis gives scale 1, which avoids the logarithm of zero here and a division by
    // zero in the next line.
    EXPECT_FLOAT_EQ(scaleForScreen({0, 720}, {800, 600}, 0.5f), 1.0f);     // empty screen
    EXPECT_FLOAT_EQ(scaleForScreen({1280, 720}, {0, 600}, 0.5f), 1.0f);    // empty reference
}

// The new screen size is picked up by the next frame without any call to the canvas. The margins
// stay fixed while the bar shrinks: 800 - 20 = 780 and 600 - 40 = 560, centred on (400, 300).
TEST_F(UiTest, AScreenResizeReflowsEveryElementAtTheNextLayout) {
    engine::GameObject& root = makeCanvas();
    engine::GameObject& bar = makeElement(root, "Bar", stretched({-20, -40}));
    device.facts().screenWidth = 800;
    device.facts().screenHeight = 600;
    frame();
    expectRect(bar.getComponent<RectTransform>()->screenRect(), {10, 20}, {780, 560});
    EXPECT_NEAR(bar.transform().position().x, 400.0f, 1e-3f);
    EXPECT_NEAR(bar.transform().position().y, 300.0f, 1e-3f);
}

// A canvas whose screen and hierarchy stay as they were keeps its layout between frames; an
// element moved under another parent is laid out against that parent at the next layout.
TEST_F(UiTest, AnElementMovedUnderAnotherParentIsLaidOutAgainstIt) {
    engine::GameObject& root = makeCanvas();
    engine::GameObject& small = makeElement(root, "Small", at({0, 0}, {200, 100}));
    engine::GameObject& wide = makeElement(root, "Wide", at({600, 0}, {400, 100}));
    // Both anchors sit on the parent's upper right corner and the pivot is the badge's centre, so
    // its position is exactly that corner: x = 200 under Small, 600 + 400 = 1000 under Wide.
    const Placement topRight{{1, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {10, 10}};
    engine::GameObject& badge = makeElement(small, "Badge", topRight);
    frame();
    // The second frame changes nothing, so the kept layout is in use when the parent changes; the
    // move must still be noticed.
    frame();
    EXPECT_NEAR(badge.transform().position().x, 200.0f, 1e-3f);
    // False keeps the local values instead of the place on screen, so the badge jumps to the same
    // corner of its new parent.
    badge.transform().setParent(&wide.transform(), false);
    frame();
    EXPECT_NEAR(badge.transform().position().x, 1000.0f, 1e-3f);
    EXPECT_NEAR(badge.getComponent<RectTransform>()->position().x, 1000.0f, 1e-3f);
}

// Size along one axis, whatever the parent's size; the anchors stay where they were.
struct SizeCase {
    const char* name;
    glm::vec2 anchorMin;
    glm::vec2 anchorMax;
    float width;               // asked for, in a parent 400 wide
    // The wanted width less the part the anchors already give. HalfSpan: 300 - 400 * 0.5 = 100;
    // FullSpanShrunk: 100 - 400 = -300, so a negative value is normal here.
    float sizeDeltaX;          // kept so that the width comes out
    // The size delta stays and the anchored part grows. HalfSpan: 600 * 0.5 + 100 = 400; with
    // point anchors the parent has no influence and the width stays 300.
    float widthInWiderParent;  // once the parent is 600 wide
};

class SizeWithAnchors : public UiTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeWithAnchors, KeepsAnchorsAndGivesTheWidth) {
    const SizeCase& c = GetParam();
    engine::GameObject& root = makeCanvas();
    engine::GameObject& parent = makeElement(root, "Parent", at({0, 0}, {400, 200}));
    engine::GameObject& child =
        makeElement(parent, "Child", Placement{c.anchorMin, c.anchorMax, {0.5f, 0.5f}, {}, {}});
    auto* rect = child.getComponent<RectTransform>();
    // No frame or layout pass runs in this test, so size() has to follow from the current anchors
    // and the parent's size at the moment it is asked.
    rect->setSizeWithCurrentAnchors(Axis::Horizontal, c.width);
    EXPECT_EQ(rect->anchorMin(), c.anchorMin);
    EXPECT_EQ(rect->anchorMax(), c.anchorMax);
    EXPECT_FLOAT_EQ(rect->sizeDelta().x, c.sizeDeltaX);
    EXPECT_FLOAT_EQ(rect->size().x, c.width);
    EXPECT_FLOAT_EQ(rect->sizeDelta().y, 0.0f);  // the other axis untouched
    // The width was fitted to the old parent once and is not held: after this the child follows
    // its anchors again.
    parent.getComponent<RectTransform>()->setSizeDelta({600, 200});
    EXPECT_FLOAT_EQ(rect->size().x, c.widthInWiderParent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SizeWithAnchors,
    ::testing::Values(SizeCase{"PointAnchors", {0.5f, 0.5f}, {0.5f, 0.5f}, 300, 300, 300},
                      SizeCase{"HalfSpan", {0.25f, 0}, {0.75f, 1}, 300, 100, 400},
                      SizeCase{"FullSpanShrunk", {0, 0}, {1, 1}, 100, -300, 300}),
    [](const auto& p) { return std::string(p.param.name); });

// The Transform and the RectTransform describe one position. A write to the Transform must show in
// the anchored position at once, before any layout, or the next pass would put the element back
// where it was.
TEST_F(UiTest, MovesMadeOnTheTransformBecomeTheAnchoredPosition) {
    engine::GameObject& root = makeCanvas();
    engine::GameObject& panel = makeElement(root, "Panel", stretched());
    engine::GameObject& badge = makeElement(panel, "Badge", Placement{});
    badge.transform().setLocalPosition({0, -130, 0});
    auto* rect = badge.getComponent<RectTransform>();
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, -130));
    EXPECT_EQ(rect->localPosition(), glm::vec2(0, -130));
    frame();  // the layout pass keeps the move
    EXPECT_EQ(glm::vec2(badge.transform().localPosition()), glm::vec2(0, -130));
    // The badge hangs from the centre of a 720 high screen, so 130 below it is y = 230.
    EXPECT_NEAR(rect->position().y, 360.0f - 130.0f, 1e-3f);

    // A world placement in screen pixels, as a floating label above a 3D point is placed.
    makeCanvas("Scaled", 0, 2.0f);
    engine::GameObject& label = makeElement(*device.find("Scaled"), "Label", Placement{});
    // World positions are pixels even under a canvas scaled by 2. The position has to be turned
    // into local units and come back out of the layout unchanged; leaving out the scale in one
    // direction would move the label.
    label.transform().setPosition({300, 200, 0});
    frame();
    EXPECT_NEAR(label.getComponent<RectTransform>()->position().x, 300.0f, 1e-3f);
    EXPECT_NEAR(label.getComponent<RectTransform>()->position().y, 200.0f, 1e-3f);
}

TEST_F(UiTest, ReparentingKeepsTheLocalLayoutWhenAsked) {
    engine::GameObject& root = makeCanvas();
    // Created as a root object, so its position and size are set before there is any parent to
    // measure against.
    engine::GameObject& display = device.createObject("Display");
    auto& rect = display.addComponent<RectTransform>();
    rect.setAnchoredPosition({40, 30});
    rect.setSizeDelta({120, 60});
    // With false the values set above are taken over as they are and are now read relative to the
    // canvas. The anchors are at its centre: 640 + 40 less half of 120 gives x = 620, and 360 + 30
    // less half of 60 gives y = 360.
    display.transform().setParent(&root.transform(), false);
    // Changes just the order among siblings; the rectangle must not depend on it.
    display.transform().setAsFirstSibling();
    frame();
    EXPECT_EQ(rect.anchoredPosition(), glm::vec2(40, 30));
    expectRect(rect.screenRect(), {640 + 40 - 60, 360 + 30 - 30}, {120, 60});
}

TEST_F(UiTest, ElementsAreFoundByPathUnderTheCanvas) {
    engine::GameObject& root = makeCanvas();
    engine::GameObject& pivot = makeElement(root, "CanvasPivot", stretched());
    engine::GameObject& saveTap = makeElement(pivot, "SaveTap", stretched());
    engine::GameObject& slider = makeElement(saveTap, "Slider", Placement{});
    // A path starts at a root object, and the leading slash may be left out. Addresses are
    // compared, so it has to be this very slider and not another object of the same name.
    EXPECT_EQ(device.find("/Canvas/CanvasPivot/SaveTap/Slider"), &slider);
    EXPECT_EQ(device.find("Canvas/CanvasPivot/SaveTap/Slider"), &slider);
    EXPECT_EQ(device.find("/CanvasPivot/SaveTap/Slider"), nullptr);  // not a root
    // The slider itself stays active; an inactive parent on the path is enough to make the lookup
    // return null.
    saveTap.setActive(false);  // a hidden panel hides its controls from lookups
    EXPECT_EQ(device.find("/Canvas/CanvasPivot/SaveTap/Slider"), nullptr);
}

}  // namespace
}  // namespace ui::testing
