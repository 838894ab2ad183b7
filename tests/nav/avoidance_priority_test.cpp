/*
 * Checks how an agent's priority number, where lower is more important, is turned into an
 * avoidance band and into the weights for giving way.
 */
#include "nav/avoidance_priority.hpp"

#include <gtest/gtest.h>

namespace nav {
namespace {

// Eight bands over a hundred priorities are 12.5 wide, so the edge falls between 12 and 13 and
// between 87 and 88. Numbers outside the range go to the nearest end band.
TEST(AvoidancePriority, BandsCoverZeroToNinetyNineInEightSteps) {
    const std::pair<int, int> cases[] = {{-5, 0}, {0, 0},  {12, 0}, {13, 1}, {50, 4},
                                         {87, 6}, {88, 7}, {99, 7}, {150, 7}};
    for (auto [priority, band] : cases) {
        EXPECT_EQ(avoidanceBandForPriority(priority), band) << "priority " << priority;
    }
}

// Compares each priority and each band with the one before it, so that the weights must change
// strictly at every step and not only from end to end.
TEST(AvoidancePriority, LessImportantAgentsGiveWayMore) {
    for (int priority = 1; priority <= kLowestAvoidancePriority; ++priority) {
        EXPECT_GT(separationWeightForPriority(priority), separationWeightForPriority(priority - 1));
    }
    for (int band = 1; band < kAvoidanceBands; ++band) {
        const AvoidanceWeights previous = avoidanceWeightsForBand(band - 1);
        const AvoidanceWeights current = avoidanceWeightsForBand(band);
        EXPECT_LT(current.desiredVelocity, previous.desiredVelocity);
        EXPECT_GT(current.timeToImpact, previous.timeToImpact);
    }
    EXPECT_FLOAT_EQ(separationWeightForPriority(-1), separationWeightForPriority(0));
}

}  // namespace
}  // namespace nav
