#pragma once

#include <string>
#include <vector>

#include "engine/device.hpp"

// Rules every frame of a match keeps on every device, whatever the fighters do: the minion
// registry names live fighters, carriers and carried fighters agree, health stays under its
// ceiling, group sizes match the minions held and nobody falls through the ground. A broken rule
// is one line naming the fighter and the values.
struct MatchInvariants {
    // The ground's top is at height 0 and a fighter stands on it; one this far under it has
    // fallen through.
    static constexpr float kFloorY = -2.0f;

    static std::vector<std::string> breaches(engine::Device& device);
};
