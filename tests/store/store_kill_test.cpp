#include <random>

#include <gtest/gtest.h>

#include "kill_round.hpp"
#include "store_test_support.hpp"

namespace store {
namespace {

// A few rounds in every test run; `brawl-store-kill --kills 1000` runs the same on demand.
TEST(StoreKill, ReportedWritesSurviveSigkillAtARandomMoment) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 3; ++round) {
        testing::TempDirectory directory;
        const store_kill::KillRound result = store_kill::runKillRound(directory.path(), random);
        EXPECT_TRUE(result.ok) << result.problem;
    }
}

}  // namespace
}  // namespace store
