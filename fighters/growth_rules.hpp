#pragma once

#include <optional>

// How a fighter's following shows on its body: the size tier of a minion count, the uniform
// scale it is given, and the step that moves the tier (and the scale) as the count changes.
namespace growth {

constexpr int kNoTier = -1;
// Counts at or above this leave the tier and scale as they were.
constexpr int kUntieredCount = 90;

// The size tier of a minion count, 0..12; kNoTier from kUntieredCount on.
int tierOf(int minionCount);
// 1 + 0.01 per minion.
float scaleOf(int minionCount);

// What one tick of the size rule does to a fighter of tier `size` owning `minionCount`.
struct SizeStep {
    int size = 0;                // the tier afterwards
    std::optional<float> scale;  // the new uniform scale, when it is set
    bool announce = false;       // a step up: the "SIZE" pop
};
SizeStep sizeStep(int size, int minionCount);

// Ragdoll stiffness: the muscles at 0 and 7 hold firmer than the loose ones 8..14 while the
// fighter idles; all of them hold fully while it attacks or carries.
constexpr int kLooseFirst = 8;
constexpr int kLooseLast = 14;
constexpr int kFirmMuscles[] = {0, 7};
constexpr float kFirmIdle = 0.7f;
constexpr float kLooseIdle = 0.1f;
constexpr float kBusy = 1.0f;

}  // namespace growth
