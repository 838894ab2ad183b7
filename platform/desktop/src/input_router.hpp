#pragma once

#include <array>

#include <SDL.h>
#include <glm/glm.hpp>

#include "desktop/frame_input.hpp"
#include "ui/pointer_state.hpp"

namespace ui {
class UiSystem;
}

namespace desktop {

// The window's size in SDL's event coordinates (points) and in drawable pixels; UI
// positions are pixels with the origin at the lower left.
struct WindowGeometry {
    glm::ivec2 points{1280, 720};
    glm::ivec2 pixels{1280, 720};
    glm::vec2 toPixels(float x, float y) const;  // from event points, y down
};

// Turns SDL events into UI-system calls and frame input. The mouse's left button and touch
// fingers are pointers (the first finger, like the mouse, is pointer 0; more fingers take the
// next free ids); moves are coalesced to one per pointer per pump, sent before any press or
// release of that pointer so that order is kept. Text goes to typeText, Backspace and
// Enter to the focused field, Escape is the back key. Mouse events SDL makes up from touches
// are ignored (the touch itself is used).
class InputRouter {
  public:
    void beginPump(FrameInput& input);
    void route(const SDL_Event& event, const WindowGeometry& geometry, ui::UiSystem* ui,
               FrameInput& input);
    // Sends the coalesced moves and settles the joystick (controller stick first).
    void endPump(ui::UiSystem* ui, glm::vec2 controllerStick, bool controllerConnected,
                 bool textFocused, FrameInput& input);

    // Arrow keys and WASD as a direction: x right, y forward, length at most 1.
    glm::vec2 keyboardDirection() const;

  private:
    struct PendingMove {
        bool pending = false;
        glm::vec2 position{0.0f};
    };
    void flushMove(int pointer, ui::UiSystem* ui);
    void pointerDown(int pointer, glm::vec2 position, ui::UiSystem* ui);
    void pointerMove(int pointer, glm::vec2 position);
    void pointerUp(int pointer, glm::vec2 position, ui::UiSystem* ui);
    int fingerPointer(SDL_FingerID finger) const;
    int claimPointer(SDL_FingerID finger);
    void key(const SDL_KeyboardEvent& event, ui::UiSystem* ui, FrameInput& input);

    static constexpr int kPointers = ui::PointerState::kMaxPointers;
    bool mouseHeld_ = false;
    std::array<bool, kPointers> fingerActive_{};
    std::array<SDL_FingerID, kPointers> fingers_{};
    std::array<PendingMove, kPointers> moves_{};
    // Held direction keys: left, right, back, forward.
    std::array<bool, 4> directionKeys_{};
};

// A stick reading with a radial dead zone: nothing inside `deadZone`, then rescaled so that
// the edge of the dead zone reads 0 and full deflection 1.
glm::vec2 applyDeadZone(glm::vec2 raw, float deadZone);

}  // namespace desktop
