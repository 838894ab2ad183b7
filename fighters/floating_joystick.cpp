/*
 * Turns touches on a canvas area into the walking input of the device's own fighter. A press
 * centres the base on the finger and runs the drag code at once; a drag derives the input, shifts
 * the base if needed, places the handle and passes the input on. The release hides the base and
 * writes a zero input, so the fighter does not keep the last one.
 */
#include "fighters/floating_joystick.hpp"

#include "engine/device.hpp"
#include "engine/instance_slot.hpp"
#include "fighters/player_manager.hpp"
#include "ui/rect_transform.hpp"

namespace {

// Below this input length a touch has not moved enough to count as a drag.
constexpr float kShowBaseAbove = 0.01f;

ui::RectTransform* rectOf(engine::GameObject* object) {
    return object ? object->getComponent<ui::RectTransform>() : nullptr;
}

void writeInput(engine::Device& device, const glm::vec2& input) {
    if (PlayerManager* own = PlayerManager::instance(device))
        own->_input = glm::vec3(input.x, 0.0f, input.y);
}

}  // namespace

FloatingJoystick* FloatingJoystick::current(engine::Device& device) {
    return engine::InstanceSlot<FloatingJoystick>::get(device);
}

void FloatingJoystick::awake() {
    engine::InstanceSlot<FloatingJoystick>::set(device(), this);
}

void FloatingJoystick::onDestroy() {
    engine::InstanceSlot<FloatingJoystick>::release(device(), this);
    // A joystick destroyed in the middle of a touch would otherwise leave the pointer hidden.
    if (touched_) device().facts().pointerHidden = false;
}

void FloatingJoystick::start() {
    if (auto* b = base()) b->setActive(false);
}

engine::GameObject* FloatingJoystick::base() const {
    engine::Transform* child = transform().child(0);
    return child ? &child->gameObject() : nullptr;
}

engine::GameObject* FloatingJoystick::handle() const {
    engine::GameObject* b = base();
    engine::Transform* child = b ? b->transform().child(0) : nullptr;
    return child ? &child->gameObject() : nullptr;
}

bool FloatingJoystick::baseShown() const {
    const engine::GameObject* b = base();
    return b && b->activeSelf();
}

float FloatingJoystick::baseRadius() const {
    const ui::RectTransform* rect = rectOf(base());
    return rect ? 0.5f * rect->screenRect().size.x : 0.0f;
}

void FloatingJoystick::onPointerDown(const ui::PointerEvent& event) {
    touched_ = true;
    // The base moves first, so the drag below starts from a zero offset and the base stays hidden
    // until the finger moves.
    if (auto* rect = rectOf(base())) rect->setPosition(event.position);
    onDrag(event);
}

void FloatingJoystick::onDrag(const ui::PointerEvent& event) {
    ui::RectTransform* rect = rectOf(base());
    const float radius = baseRadius();
    if (!rect || radius <= 0.0f) return;
    const glm::vec2 offset = (event.position - rect->position()) / radius;
    const float length = glm::length(offset);
    input_ = length < deadZone ? glm::vec2(0.0f) : (length > 1.0f ? offset / length : offset);
    // The base moves by the excess only: with a radius of 100 pixels, a threshold of 1 and the
    // finger 150 to the right, the length is 1.5, the input (1, 0) and the base shifts 50.
    if (length > moveThreshold)
        rect->setPosition(rect->position() + (offset / length) * (length - moveThreshold) * radius);
    placeHandle();
    // A drag only ever shows the base; bringing the finger back to the centre leaves it shown
    // until the release.
    if (glm::length(input_) > kShowBaseAbove)
        if (auto* b = base()) b->setActive(true);
    device().facts().pointerHidden = baseShown();  // the joystick stands in for the cursor
    writeInput(device(), input_);
}

void FloatingJoystick::onPointerUp(const ui::PointerEvent& /*event*/) {
    touched_ = false;
    device().facts().pointerHidden = false;
    if (auto* b = base()) b->setActive(false);
    input_ = glm::vec2(0.0f);
    writeInput(device(), input_);
    // Runs after the input is cleared, so the handle returns to the centre.
    placeHandle();
}

// The handle sits at the input's place inside the base, in the base's own units.
void FloatingJoystick::placeHandle() {
    ui::RectTransform* baseRect = rectOf(base());
    ui::RectTransform* handleRect = rectOf(handle());
    if (!baseRect || !handleRect) return;
    // Width alone sets the reach on both axes: a base 200 wide with range 1 puts an input of (0.5,
    // 0) at 50 units.
    handleRect->setAnchoredPosition(input_ * 0.5f * baseRect->size().x * handleRange);
}

void registerFloatingJoystick(engine::Registry& registry) {
    registry.add<FloatingJoystick>("FloatingJoystick")
        .field("handleRange", &FloatingJoystick::handleRange)
        .field("deadZone", &FloatingJoystick::deadZone)
        .field("moveThreshold", &FloatingJoystick::moveThreshold);
}
