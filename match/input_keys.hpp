#pragma once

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
