#pragma once

#include "engine/ref.hpp"
#include "ui/rect_transform.hpp"
#include "ui/selectable.hpp"
#include "ui/ui_event.hpp"

namespace ui {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value in [minValue, maxValue], always kept inside the range (whole numbers when asked).
// A touch or drag on it moves the value to the pointer along the slider's track: the parent
// rectangle of the handle (or of the fill), or the slider's own rectangle without either.
// The fill is stretched and the handle placed to show the value. onValueChanged runs with the
// new value whenever it changes, by a touch or by setValue.
class Slider : public Selectable {
  public:
    engine::Ref<RectTransform> fillRect;
    engine::Ref<RectTransform> handleRect;
    UiEvent<float> onValueChanged;

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    float value() const { return value_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    SliderDirection direction() const { return direction_; }
    // A range change keeps the value inside the new range (notifying when that moves it);
    // a bound that is not a finite number is ignored.
    void setMinValue(float min);
    void setMaxValue(float max);
    void setWholeNumbers(bool whole);
    void setDirection(SliderDirection direction);
    void setValue(float value);
    void setValueWithoutNotify(float value);
    // The value as a fraction of the range (0 at minValue, 1 at maxValue, also when the range
    // runs backwards), 0 for an empty range.
    float normalizedValue() const;
    void setNormalizedValue(float fraction);

    void awake() override;
    void onPointerDown(const PointerEvent& event) override;
    void onDrag(const PointerEvent& event) override;

  private:
    friend void registerUi(engine::Registry& registry);
    float clampToRange(float value) const;
    void set(float value, bool notify);
    void moveToPointer(glm::vec2 screen);
    const RectTransform* track() const;
    Axis axis() const;
    bool reversed() const;
    void showValue();

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    float value_ = 0.0f;
    bool wholeNumbers_ = false;
    SliderDirection direction_ = SliderDirection::LeftToRight;
};

}  // namespace ui
