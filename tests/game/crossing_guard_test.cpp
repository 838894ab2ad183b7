#include <gtest/gtest.h>

#include "fighters/crossing_guard.hpp"

namespace {

// A carry flag set here (true) while the owner's records still say false: the owner's
// record that crossed the change does not undo it within the hold, one that changed is
// taken at once, and the owner's old value wins once the hold is over.
TEST(CrossingGuard, KeepsAChangeMadeHereAgainstAStaleRecordForTheHoldOnly) {
    struct Step {
        bool local;
        bool remote;
        double at;
        bool kept;
    };
    CrossingGuard<bool> guard;
    const Step steps[] = {
        {false, false, 0.0, false},  // the first record is taken as it is
        {true, false, 0.1, true},    // carried here; the owner's record crossed it
        {true, false, 0.4, true},    // still within the hold
        {true, false, 0.7, false},   // the owner decided otherwise: its value stands
        {true, true, 0.8, true},     // the owner's record moved: taken at once
        {false, true, 0.9, true},    // freed here while the owner's record stands: kept
    };
    for (const Step& s : steps) {
        const bool settled = guard.settle(s.local, s.remote, s.at);
        EXPECT_EQ(settled, s.kept ? s.local : s.remote) << "at " << s.at;
    }
    // A new value from the owner is taken even while a change made here is held.
    CrossingGuard<int> holding;
    EXPECT_EQ(holding.settle(0, 0, 0.0), 0);
    EXPECT_EQ(holding.settle(7, 0, 0.1), 7);
    EXPECT_EQ(holding.settle(7, 3, 0.2), 3);
}

}  // namespace
