#pragma once

namespace nav {

// Avoidance priority as game engines count it: 0 is the most important agent, 99 the least,
// 50 the usual default. Detour has no priorities, so the value is turned into how an agent
// steers: a less important agent weighs collisions more against its wanted velocity, keeps
// more distance, and so gives way. (Detour's final overlap resolution still pushes both agents
// of a pair equally.)
inline constexpr int kLowestAvoidancePriority = 99;
inline constexpr int kDefaultAvoidancePriority = 50;
// Detour holds this many obstacle-avoidance settings per crowd: one per priority band.
inline constexpr int kAvoidanceBands = 8;

// Clamps to 0..99.
int clampAvoidancePriority(int priority);
// 0 (priorities 0..12) to 7 (88..99).
int avoidanceBandForPriority(int priority);
// How strongly the agent moves apart from neighbours: 0.5 at priority 0 to 3 at 99.
float separationWeightForPriority(int priority);

// The weights of one band, for Detour's obstacle-avoidance sampling.
struct AvoidanceWeights {
    float desiredVelocity;  // keep to the velocity the path asks for
    float currentVelocity;  // keep to the velocity it already has
    float side;             // prefer passing on one side
    float timeToImpact;     // fear of a coming collision
};
AvoidanceWeights avoidanceWeightsForBand(int band);

}  // namespace nav
