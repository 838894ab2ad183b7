#pragma once

#include <glm/glm.hpp>

namespace ui {

// One pointer event as a control receives it. Positions are screen pixels, origin lower left.
struct PointerEvent {
    int pointerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 pressPosition{0.0f};  // where this pointer went down
    glm::vec2 delta{0.0f};          // movement since the previous event of this pointer
};

// Implemented by components that react to touches (controls, the game's joystick). The UI
// event pass (UiSystem, before the frame's update ticks) calls them on the device's main
// thread; the handler may change the world freely. The component that received the down of a
// pointer receives that pointer's drags and up; the click follows the up when the pointer is
// released over the same component.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEvent& /*event*/) {}
    virtual void onDrag(const PointerEvent& /*event*/) {}
    virtual void onPointerUp(const PointerEvent& /*event*/) {}
    virtual void onPointerClick(const PointerEvent& /*event*/) {}
};

}  // namespace ui
