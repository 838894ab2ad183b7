/*
 * Tracks position, held state and this frame's presses and releases per pointer id. beginFrame
 * clears the one-frame flags, so it has to run before the frame's input is applied. Queries with
 * an invalid id answer false or the origin, and writes with one do nothing.
 */
#include "ui/pointer_state.hpp"

namespace ui {

bool PointerState::pressedThisFrame(int id) const {
    const Slot* s = slot(id);
    return s && s->pressed;
}

bool PointerState::held(int id) const {
    const Slot* s = slot(id);
    return s && s->held;
}

bool PointerState::releasedThisFrame(int id) const {
    const Slot* s = slot(id);
    return s && s->released;
}

glm::vec2 PointerState::position(int id) const {
    const Slot* s = slot(id);
    return s ? s->position : glm::vec2(0.0f);
}

void PointerState::beginFrame() {
    for (Slot& s : slots_) s.pressed = s.released = false;
}

void PointerState::press(int id, glm::vec2 position) {
    if (Slot* s = slot(id)) {
        s->pressed = s->held = true;
        s->position = position;
    }
}

void PointerState::move(int id, glm::vec2 position) {
    if (Slot* s = slot(id)) s->position = position;
}

void PointerState::release(int id, glm::vec2 position) {
    if (Slot* s = slot(id)) {
        // The pressed flag stays set, so a tap that begins and ends in one frame reports both
        // edges although held is already false.
        s->held = false;
        s->released = true;
        s->position = position;
    }
}

const PointerState::Slot* PointerState::slot(int id) const {
    return isValidId(id) ? &slots_[static_cast<std::size_t>(id)] : nullptr;
}

PointerState::Slot* PointerState::slot(int id) {
    return isValidId(id) ? &slots_[static_cast<std::size_t>(id)] : nullptr;
}

}  // namespace ui
