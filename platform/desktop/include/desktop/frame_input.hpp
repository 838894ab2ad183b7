#pragma once

#include <glm/glm.hpp>

namespace desktop {

// What the desktop's input meant this frame, apart from the pointers and keys that went to
// the UI system. Client::pumpEvents also leaves a copy in the device's state
// (device.findState<desktop::FrameInput>()), so code that has only the device can read it.
struct FrameInput {
    bool backPressed = false;  // Escape went down (a phone's back key)
    // The walking direction from a game controller's left stick or, without one, the arrow
    // keys and WASD (not while a text field has the focus): x right, y forward (stick up),
    // length at most 1.
    glm::vec2 joystick{0.0f};
    bool controllerConnected = false;
    bool closeRequested = false;  // the window was closed
};

}  // namespace desktop
