#pragma once

#include "engine/device.hpp"

// The keys UIController reads: the virtual button "Jump" (went down this frame) and the left
// Shift key (held). The platform's input layer writes them as keys change.
struct ControllerKeys {
    long long jumpFrame = -1;
    bool leftShift = false;
};

inline void pressJump(engine::Device& device) {
    device.state<ControllerKeys>().jumpFrame =
        device.time().frameCount + (device.inFrame() ? 0 : 1);
}

inline void setLeftShift(engine::Device& device, bool held) {
    device.state<ControllerKeys>().leftShift = held;
}

inline bool jumpWentDown(engine::Device& device) {
    return device.state<ControllerKeys>().jumpFrame == device.time().frameCount;
}

inline bool leftShiftHeld(engine::Device& device) {
    return device.state<ControllerKeys>().leftShift;
}
