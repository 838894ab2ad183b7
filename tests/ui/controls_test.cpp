/*
 * Tests the value rules and the pointer and keyboard behaviour of the image fill, slider, toggle
 * and input field. Most tests build a small canvas through the shared UiTest fixture, feed in
 * taps, drags or typed text, and then compare the control's state with the events its listeners
 * collected. The listener lists matter as much as the values: they show which changes are
 * announced and which stay silent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/image.hpp"
#include "ui/input_field.hpp"
#include "ui/slider.hpp"
#include "ui/text.hpp"
#include "ui/toggle.hpp"
#include "ui_test_support.hpp"

namespace ui::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// NaN compares false with everything, so a clamp made of plain comparisons lets it through; the
// tests expect 0 for it instead.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---- image

TEST(ImageFill, IsClampedToZeroToOne) {
    // `asked` is passed to the setter and `kept` is what the getter must return.
    struct Case {
        float asked, kept;
    };
    for (const Case c : {Case{0.5f, 0.5f}, Case{-1, 0}, Case{2, 1}, Case{kNaN, 0}, Case{kInf, 1},
                         Case{-kInf, 0}, Case{1, 1}, Case{0, 0}}) {
        Image image;
        image.setFillAmount(c.asked);
        EXPECT_EQ(image.fillAmount(), c.kept) << c.asked;
    }
}

// ---- slider

struct ClampCase {
    const char* name;
    float min, max;
    bool whole;
    float asked, kept;
};

// UiTest already provides the ::testing::Test base, so only the parameter interface is added.
class SliderClamp : public UiTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(SliderClamp, KeepsTheValueInsideTheRange) {
    const ClampCase& c = GetParam();
    engine::GameObject& canvas = makeCanvas();
    auto& slider = makeElement(canvas, "Slider", Placement{}).addComponent<Slider>();
    // The range is set in two steps, so it can be backwards for a moment: with a minimum of 5 the
    // maximum is still its default of 1. The value is asked for last, once the range and rounding
    // are settled.
    slider.setMinValue(c.min);
    slider.setMaxValue(c.max);
    slider.setWholeNumbers(c.whole);
    slider.setValue(c.asked);
    EXPECT_EQ(slider.value(), c.kept);
    // This must hold for the empty range from 5 to 5 as well, where dividing by the width would be
    // a division by zero.
    EXPECT_GE(slider.normalizedValue(), 0.0f);
    EXPECT_LE(slider.normalizedValue(), 1.0f);
}

// A backwards range from 10 to 0 settles on its minimum, 10. EscapeTaps adds up to about 1.05,
// just past the end, and must give exactly 1.
INSTANTIATE_TEST_SUITE_P(Cases, SliderClamp,
                         ::testing::Values(ClampCase{"Inside", 0, 1, false, 0.25f, 0.25f},
                                           ClampCase{"Above", 0, 1, false, 1.5f, 1},
                                           ClampCase{"Below", 0, 1, false, -0.2f, 0},
                                           ClampCase{"NotANumber", 0, 1, false, kNaN, 0},
                                           ClampCase{"Infinite", 0, 1, false, kInf, 1},
                                           ClampCase{"WholeRoundsDown", 0, 10, true, 3.4f, 3},
                                           ClampCase{"WholeRoundsUp", 0, 10, true, 3.6f, 4},
                                           ClampCase{"EmptyRange", 5, 5, false, 7, 5},
                                           ClampCase{"BackwardsRange", 10, 0, false, 12, 10},
                                           ClampCase{"EscapeTaps", 0, 1, false,
                                                     0.1f + 7 * 0.15f - 0.1f, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

// Three of the calls are heard: the first 0.5, the 3.0 that is clamped to 1, and the lowered
// maximum that pulls 0.2 down to 0.1.
TEST_F(UiTest, SliderNotifiesOnlyWhenTheValueChanges) {
    engine::GameObject& canvas = makeCanvas();
    auto& slider = makeElement(canvas, "Slider", Placement{}).addComponent<Slider>();
    std::vector<float> heard;
    slider.onValueChanged.addListener([&](float v) { heard.push_back(v); });
    slider.setValue(0.5f);
    slider.setValue(0.5f);
    slider.setValue(3.0f);
    slider.setValue(1.0f);  // already clamped to 1
    // Leaves the value above the next maximum without an event, so that the 0.1 heard afterwards
    // comes from the range alone.
    slider.setValueWithoutNotify(0.2f);
    slider.setMaxValue(0.1f);  // the range moves the value
    slider.setMinValue(kNaN);  // ignored
    EXPECT_THAT(heard, ElementsAre(0.5f, 1.0f, 0.1f));
    EXPECT_EQ(slider.minValue(), 0.0f);
    slider.setNormalizedValue(1.0f);
    // Compared exactly: the end of the track must give the maximum itself, with no rounding error.
    EXPECT_EQ(slider.value(), slider.maxValue());
}

// A slider 200 units wide on the screen's x from 100 to 300, with a fill and a handle.
class SliderDrag : public UiTest {
  protected:
    SliderDrag() {
        engine::GameObject& canvas = makeCanvas();
        engine::GameObject& object = makeImage(canvas, "Slider", at({100, 100}, {200, 20}));
        engine::GameObject& fillArea = makeElement(object, "Fill Area", stretched());
        engine::GameObject& fill = makeImage(fillArea, "Fill", stretched());
        engine::GameObject& handleArea = makeElement(object, "Handle Slide Area", stretched());
        engine::GameObject& handle =
            makeImage(handleArea, "Handle", Placement{{}, {}, {}, {}, {20, 0}});
        slider = &object.addComponent<Slider>();
        slider->fillRect = fill.getComponent<RectTransform>();
        slider->handleRect = handle.getComponent<RectTransform>();
        // Added before the silent reset below, so `heard` would show it if that reset raised an
        // event.
        slider->onValueChanged.addListener([this](float v) { heard.push_back(v); });
        slider->setValueWithoutNotify(0.0f);
    }
    // The track is 200 wide and starts at x = 100, so a press at x stands for (x - 100) / 200 of
    // it. The fixed y of 110 is halfway up the slider's 20 units.
    void press(float x) {
        ui->pointerDown(0, {x, 110});
        frame();
    }
    void drag(float x) {
        ui->pointerMove(0, {x, 110});
        frame();
    }
    Slider* slider = nullptr;
    std::vector<float> heard;
};

// 150 is 50 units into the track, so the value is 0.25, and both the fill's end and the handle
// move there. 400 and 20 lie outside the slider, but the drag started on it and goes on, clamped
// to 1 and 0.
TEST_F(SliderDrag, FollowsThePointerAlongTheTrackAndClampsPastItsEnds) {
    press(150);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax().x, 0.25f);
    EXPECT_FLOAT_EQ(slider->handleRect->anchorMin().x, 0.25f);
    EXPECT_NEAR(slider->handleRect->position().x, 150.0f, 1e-3f);
    drag(400);
    EXPECT_EQ(slider->value(), 1.0f);
    drag(20);
    EXPECT_EQ(slider->value(), 0.0f);
    EXPECT_THAT(heard, ElementsAre(0.25f, 1.0f, 0.0f));
}

TEST_F(SliderDrag, RunsBackwardsAndInWholeSteps) {
    slider->setDirection(SliderDirection::RightToLeft);
    press(150);
    // From the right, 150 is three quarters of the way, so the value is 0.75 and the fill covers
    // the track from 0.25 to its right end.
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMin().x, 0.25f);
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax().x, 1.0f);
    // Ends the first press, so that the later one with the same pointer id starts afresh.
    ui->pointerUp(0, {150, 110});
    slider->setDirection(SliderDirection::LeftToRight);
    slider->setMaxValue(4.0f);
    slider->setWholeNumbers(true);
    press(220);  // 0.6 of the track: 2.4, shown as 2
    EXPECT_EQ(slider->value(), 2.0f);
}

TEST_F(SliderDrag, IgnoresTouchesWhileNotInteractable) {
    slider->interactable = false;
    press(150);
    drag(250);
    EXPECT_EQ(slider->value(), 0.0f);
    EXPECT_THAT(heard, IsEmpty());
}

// ---- toggle

TEST_F(UiTest, ToggleFlipsOnClickAndShowsItsMark) {
    engine::GameObject& canvas = makeCanvas();
    engine::GameObject& object = makeImage(canvas, "Sound", at({0, 0}, {60, 60}));
    engine::GameObject& mark = makeImage(object, "Checkmark", stretched());
    // The mark covers the whole toggle. Taking it out of hit testing leaves the tap to the
    // toggle's own image.
    mark.getComponent<Image>()->raycastTarget = false;
    auto& toggle = object.addComponent<Toggle>();
    toggle.graphic = mark.getComponent<Graphic>();
    // Gives a known start before the listener is attached.
    toggle.setIsOnWithoutNotify(false);
    std::vector<bool> heard;
    toggle.onValueChanged.addListener([&](bool on) { heard.push_back(on); });

    tap({30, 30});
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(mark.getComponent<Image>()->enabled());
    tap({30, 30});
    EXPECT_FALSE(toggle.isOn());
    EXPECT_FALSE(mark.getComponent<Image>()->enabled());
    toggle.setIsOn(false);  // no change, no event
    toggle.setIsOn(true);
    toggle.setIsOnWithoutNotify(false);
    toggle.interactable = false;
    tap({30, 30});
    EXPECT_FALSE(toggle.isOn());
    // Two taps and the setIsOn(true) are heard. The unchanged set, the silent set and the tap on
    // the disabled toggle add nothing.
    EXPECT_THAT(heard, ElementsAre(true, false, true));
}

// ---- text input

class InputTest : public UiTest {
  protected:
    InputTest() {
        engine::GameObject& canvas = makeCanvas();
        engine::GameObject& object = makeImage(canvas, "Name", at({0, 0}, {300, 50}));
        engine::GameObject& label = makeElement(object, "Text", stretched());
        field = &object.addComponent<InputField>();
        field->textComponent = &label.addComponent<Text>();
        field->onValueChanged.addListener([this](std::string t) { changes.push_back(t); });
        field->onEndEdit.addListener([this](std::string t) { ends.push_back(t); });
        // Something to tap outside the field, spanning x from 500 to 600.
        makeImage(canvas, "Elsewhere", at({500, 0}, {100, 100}));
    }
    void type(const std::string& text) {
        ui->typeText(text);
        frame();
    }
    void backspace() {
        ui->pressBackspace();
        frame();
    }
    InputField* field = nullptr;
    // The text after each announced change, in order; `ends` does the same for finished edits.
    std::vector<std::string> changes;
    std::vector<std::string> ends;
};

// Backspace removes a whole character and not a byte: the euro sign takes three bytes in UTF-8 and
// the ë two. A typed string is announced once, however many characters it has, so two strings and
// two backspaces make four changes.
TEST_F(InputTest, ATapFocusesAndTypingEditsWithUtf8Backspace) {
    type("ignored");  // not focused yet
    tap({10, 10});
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(ui->focusedInputField(), field);
    type("Zoë");
    type("€");
    backspace();
    backspace();
    EXPECT_EQ(field->text(), "Zo");
    EXPECT_EQ(field->textComponent->text, "Zo");
    EXPECT_THAT(changes, ElementsAre("Zoë", "Zoë€", "Zoë", "Zo"));
    ui->pressSubmit();
    frame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_THAT(ends, ElementsAre("Zo"));
    // Submitting has dropped the focus, so this text reaches no field.
    type("late");
    EXPECT_EQ(field->text(), "Zo");
}

TEST_F(InputTest, TheCharacterLimitCountsCodePoints) {
    field->characterLimit = 3;
    tap({10, 10});
    // Four characters in six bytes. The first three are kept, which is five bytes, so a limit
    // counted in bytes would cut the text elsewhere.
    type("ab€d");
    EXPECT_EQ(field->text(), "ab€");
    type("x");  // full: no change, no event
    EXPECT_THAT(changes, ElementsAre("ab€"));
    // The limit applies to text set from code as well as to typed text.
    field->setText("ñññññ");
    EXPECT_EQ(field->text(), "ñññ");
}

// `typed` is sent as raw bytes in a single call, and `kept` is what the field must hold
// afterwards.
struct TypedCase {
    const char* name;
    const char* typed;
    const char* kept;
};

class TypedText : public InputTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedText, LosesMalformedBytesAndControlCharacters) {
    tap({10, 10});
    type(GetParam().typed);
    EXPECT_EQ(field->text(), GetParam().kept);
}

// Malformed bytes are dropped while the valid characters beside them stay. In StrayContinuation
// the literal has to be split, because b is a hex digit and would otherwise be read as part of the
// escape before it.
INSTANTIATE_TEST_SUITE_P(Cases, TypedText,
                         ::testing::Values(TypedCase{"Plain", "Player 7", "Player 7"},
                                           TypedCase{"FourByteEmoji", "\xF0\x9F\x98\x80",
                                                     "\xF0\x9F\x98\x80"},
                                           TypedCase{"StrayContinuation",
                                                     "a\x80"
                                                     "b",
                                                     "ab"},
                                           TypedCase{"TruncatedSequence", "a\xE2\x82", "a"},
                                           TypedCase{"Overlong",
                                                     "\xC0\xAF"
                                                     "x",
                                                     "x"},
                                           TypedCase{"Surrogate",
                                                     "\xED\xA0\x80"
                                                     "y",
                                                     "y"},
                                           TypedCase{"BeyondUnicode",
                                                     "\xF4\x90\x80\x80"
                                                     "z",
                                                     "z"},
                                           TypedCase{"ControlCharacters", "a\nb\tc\x7F", "abc"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Losing focus to a tap elsewhere finishes the edit and announces it. Hiding the focused field
// only drops the focus: `ends` still has its single entry, and the text stays as it was.
TEST_F(InputTest, TappingElsewhereEndsTheEditAndHidingDropsIt) {
    tap({10, 10});
    type("Kim");
    tap({550, 50});
    EXPECT_FALSE(field->isFocused());
    EXPECT_THAT(ends, ElementsAre("Kim"));

    // Focuses the field again, so that hiding it has a focus to take away.
    tap({10, 10});
    field->gameObject().setActive(false);  // a hidden field loses the keyboard silently
    EXPECT_EQ(ui->focusedInputField(), nullptr);
    EXPECT_THAT(ends, ElementsAre("Kim"));
    type("more");
    EXPECT_EQ(field->text(), "Kim");
}

TEST_F(InputTest, NotInteractableFieldsTakeNoFocus) {
    field->interactable = false;
    tap({10, 10});
    EXPECT_FALSE(field->isFocused());
    // Asking for focus from code is refused in the same way as a tap.
    field->activateInputField();
    EXPECT_EQ(ui->focusedInputField(), nullptr);
}

}  // namespace
}  // namespace ui::testing
