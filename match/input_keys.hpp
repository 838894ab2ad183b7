#pragma once

#include <glm/glm.hpp>

#include "engine/device.hpp"

// Keys the game reads outside the UI: the back key (Escape on a desktop). The platform's
// input layer marks the frame in which the key went down.
struct BackKey {
    long long downFrame = -1;
};

inline void pressBackKey(engine::Device& device) {
    device.state<BackKey>().downFrame = device.time().frameCount + (device.inFrame() ? 0 : 1);
}

inline bool backKeyWentDown(engine::Device& device) {
    return device.state<BackKey>().downFrame == device.time().frameCount;
}

// A game controller's stick (or the arrow keys) as the platform reads it each frame: x right,
// y forward, length at most 1. The player control walks with it when it is not zero.
struct StickInput {
    glm::vec2 direction{0.0f};
    bool connected = false;
};
inline StickInput& stickInput(engine::Device& device) {
    return device.state<StickInput>();
}
