/*
 * Maps a priority, clamped to its range, to a band by integer division and to a separation weight
 * by linear interpolation; a band's weights are interpolated likewise.
 */
#include "nav/avoidance_priority.hpp"

#include <algorithm>

namespace nav {

namespace {

float lerp(float from, float to, float t) {
    return from + (to - from) * t;
}

}  // namespace

int clampAvoidancePriority(int priority) {
    return std::clamp(priority, 0, kLowestAvoidancePriority);
}

int avoidanceBandForPriority(int priority) {
    // Dividing by 100 rather than 99 keeps priority 99 in the last band: 792 / 100 is 7, where 792
    // / 99 would give 8.
    return clampAvoidancePriority(priority) * kAvoidanceBands / (kLowestAvoidancePriority + 1);
}

float separationWeightForPriority(int priority) {
    const float t = static_cast<float>(clampAvoidancePriority(priority)) /
                    static_cast<float>(kLowestAvoidancePriority);
    return lerp(0.5f, 3.0f, t);
}

AvoidanceWeights avoidanceWeightsForBand(int band) {
    const float t = static_cast<float>(std::clamp(band, 0, kAvoidanceBands - 1)) /
                    static_cast<float>(kAvoidanceBands - 1);
    // In field order, band 0 gives 3, 0.75, 0.5, 1.5 and band 7 gives 1.5, 0.75, 1, 3.5.
    return {lerp(3.0f, 1.5f, t), 0.75f, lerp(0.5f, 1.0f, t), lerp(1.5f, 3.5f, t)};
}

}  // namespace nav
