/*
 * Keeps a number within a range, shows it by moving the anchors of a fill and a handle, and lets a
 * pointer drag it. The setters that touch the value or the range end in set, which clamps, stores,
 * redraws and then notifies if the value changed. Pointer input goes the other way, from screen
 * position to a fraction of the track and on to setNormalizedValue. The direction decides which
 * axis is used and whether the fraction is flipped, both when reading the pointer and when showing
 * the value.
 */
#include "ui/slider.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

void Slider::setMinValue(float min) {
    // A limit that is infinite or not a number is ignored, and the old one stays. A new limit can
    // move the value, in which case listeners are told.
    if (!std::isfinite(min)) return;
    minValue_ = min;
    set(value_, true);
}

void Slider::setMaxValue(float max) {
    if (!std::isfinite(max)) return;
    maxValue_ = max;
    set(value_, true);
}

void Slider::setWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    set(value_, true);
}

// The value stays the same, so only the picture is redrawn and no event fires.
void Slider::setDirection(SliderDirection direction) {
    direction_ = direction;
    showValue();
}

void Slider::setValue(float value) {
    set(value, true);
}

void Slider::setValueWithoutNotify(float value) {
    set(value, false);
}

float Slider::normalizedValue() const {
    const float span = maxValue_ - minValue_;
    // The test avoids dividing by zero when both limits are equal. A range with minimum above
    // maximum still works: from 10 to 0 with value 7, -3 / -10 gives 0.3.
    return span != 0.0f ? std::clamp((value_ - minValue_) / span, 0.0f, 1.0f) : 0.0f;
}

// std::lerp is exact at both ends: a full track gives exactly maxValue, which callers test.
void Slider::setNormalizedValue(float fraction) {
    // NaN has to be replaced before the clamp, which would let it through.
    if (std::isnan(fraction)) fraction = 0.0f;
    setValue(std::lerp(minValue_, maxValue_, std::clamp(fraction, 0.0f, 1.0f)));
}

void Slider::awake() {
    // The base class goes first, as it makes sure the rect transform exists.
    Selectable::awake();
    set(value_, false);  // scene data is not clamped on the way in
    onValueChanged.reportUnboundMethods(*this);
}

void Slider::onPointerDown(const PointerEvent& event) {
    if (isInteractable()) moveToPointer(event.position);
}

void Slider::onDrag(const PointerEvent& event) {
    if (isInteractable()) moveToPointer(event.position);
}

float Slider::clampToRange(float value) const {
    // The limits may be given in either order, and std::clamp requires the lower one first.
    const float low = std::min(minValue_, maxValue_);
    const float high = std::max(minValue_, maxValue_);
    if (std::isnan(value)) value = low;
    value = std::clamp(value, low, high);
    return wholeNumbers_ ? std::round(value) : value;
}

void Slider::set(float value, bool notify) {
    // The new value is stored and shown before listeners run, so a handler that reads the slider
    // sees the new state. Calling setValue with that same value from the handler does not notify
    // again.
    const float clamped = clampToRange(value);
    const bool changed = clamped != value_;
    value_ = clamped;
    showValue();
    if (changed && notify) onValueChanged.invoke(*this, value_);
}

void Slider::moveToPointer(glm::vec2 screen) {
    const RectTransform* area = track();
    if (!area) return;
    const auto local = area->screenToLocal(screen);
    if (!local) return;
    const int a = static_cast<int>(axis());
    const Rect r = area->rect();
    // Written as a negated comparison so that a NaN size is turned away along with zero and
    // negative ones.
    if (!(r.size[a] > 0.0f)) return;
    // With a track from -50 and 200 wide, a pointer at local 100 gives 150 / 200 = 0.75, or 0.25
    // when the direction is reversed.
    const float fraction = std::clamp(((*local)[a] - r.min[a]) / r.size[a], 0.0f, 1.0f);
    setNormalizedValue(reversed() ? 1.0f - fraction : fraction);
}

// The handle's parent comes first, then the fill's, and the slider's own rect is used when neither
// is there.
const RectTransform* Slider::track() const {
    if (const RectTransform* handle = handleRect.get())
        if (const RectTransform* parent = handle->parentRect()) return parent;
    if (const RectTransform* fill = fillRect.get())
        if (const RectTransform* parent = fill->parentRect()) return parent;
    return rectTransform();
}

Axis Slider::axis() const {
    const bool horizontal =
        direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft;
    return horizontal ? Axis::Horizontal : Axis::Vertical;
}

bool Slider::reversed() const {
    return direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
}

// The fill spans from the start of the track to the value; the handle sits at the value.
void Slider::showValue() {
    const int a = static_cast<int>(axis());
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        // The present anchors are read first because only the slider's axis is written; the other
        // axis keeps its layout.
        glm::vec2 low = fill->anchorMin();
        glm::vec2 high = fill->anchorMax();
        low[a] = reversed() ? 1.0f - t : 0.0f;
        high[a] = reversed() ? 1.0f : t;
        fill->setAnchorMin(low);
        fill->setAnchorMax(high);
    }
    if (RectTransform* handle = handleRect.get()) {
        glm::vec2 low = handle->anchorMin();
        glm::vec2 high = handle->anchorMax();
        low[a] = high[a] = reversed() ? 1.0f - t : t;
        handle->setAnchorMin(low);
        handle->setAnchorMax(high);
    }
}

}  // namespace ui
