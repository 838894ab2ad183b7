#include "fighters/growth_rules.hpp"

#include <array>

namespace growth {

namespace {
// The first count of each tier from 1 on (tier 0 is every count below 2).
constexpr std::array<int, 12> kTierStarts{2, 6, 10, 15, 20, 26, 32, 40, 50, 60, 70, 80};
}  // namespace

int tierOf(int minionCount) {
    if (minionCount >= kUntieredCount) return kNoTier;
    int tier = 0;
    for (const int start : kTierStarts)
        if (minionCount >= start) ++tier;
    return tier;
}

float scaleOf(int minionCount) {
    return 1.0f + 0.01f * static_cast<float>(minionCount);
}

// Tier 0 is rescaled on every tick; a higher tier only when it is entered, so inside a tier
// the fighter keeps the scale it had on entry.
SizeStep sizeStep(int size, int minionCount) {
    const int tier = tierOf(minionCount);
    if (tier == kNoTier) return {size, std::nullopt, false};
    if (tier == 0) return {0, scaleOf(minionCount), false};
    if (tier == size) return {size, std::nullopt, false};
    return {tier, scaleOf(minionCount), size < tier};
}

}  // namespace growth
