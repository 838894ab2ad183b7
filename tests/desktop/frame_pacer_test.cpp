/*
 * Checks frame pacing by passing in made-up time points, so the results do not depend on how fast
 * the test runs. One pacer object carries its deadline and the time of the last frame from call to
 * call, which makes the order of calls within a test matter.
 */
#include <gtest/gtest.h>

#include "frame_pacer.hpp"

namespace desktop {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

TEST(FramePacer, SwapIntervalFollowsTheVsyncCount) {
    EXPECT_EQ(FramePacer::swapInterval(0), 0);
    EXPECT_EQ(FramePacer::swapInterval(1), 1);
    EXPECT_EQ(FramePacer::swapInterval(2), 2);
    // Counts above 4 are held at 4, and negative ones become 0.
    EXPECT_EQ(FramePacer::swapInterval(9), 4);
    EXPECT_EQ(FramePacer::swapInterval(-1), 0);
}

TEST(FramePacer, NeverWaitsWithVsyncOrWithoutATarget) {
    FramePacer pacer;
    const Clock::time_point t0{};
    // The calls are only 1 ms apart, so pacing at 60 would show up as a wait if either case
    // applied it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pacer.waitBeforeShowing(t0 + milliseconds(i), 60, 1), Clock::duration::zero());
        EXPECT_EQ(pacer.waitBeforeShowing(t0 + milliseconds(i), -1, 0), Clock::duration::zero());
    }
}

TEST(FramePacer, SpacesFramesOnADeadlineThatDoesNotDrift) {
    FramePacer pacer;
    const Clock::time_point t0 = Clock::time_point{} + std::chrono::seconds(10);
    // 20 ms in the clock's own ticks, so the waits below can be compared exactly.
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 50));
    EXPECT_EQ(pacer.waitBeforeShowing(t0, 50, 0), Clock::duration::zero())
        << "the first frame starts the rhythm";
    // A frame that took 5 ms waits out the rest of its 20.
    EXPECT_EQ(pacer.waitBeforeShowing(t0 + milliseconds(5), 50, 0), period - milliseconds(5));
    // Shown a little late (at 21 ms): the next deadline is still 40 ms, not 41.
    EXPECT_EQ(pacer.waitBeforeShowing(t0 + milliseconds(30), 50, 0), 2 * period - milliseconds(30));
}

TEST(FramePacer, StartsOverAfterAStall) {
    FramePacer pacer;
    const Clock::time_point t0 = Clock::time_point{} + std::chrono::seconds(10);
    pacer.waitBeforeShowing(t0, 60, 0);
    // Half a second without a frame: no burst of catch-up frames.
    EXPECT_EQ(pacer.waitBeforeShowing(t0 + milliseconds(500), 60, 0), Clock::duration::zero());
    // The stall moved the start of the rhythm to 500 ms, so at 501 ms about 15.7 of the 16.7 ms
    // remain.
    EXPECT_GT(pacer.waitBeforeShowing(t0 + milliseconds(501), 60, 0), milliseconds(15));
}

TEST(FramePacer, FrameTimesAreMeasuredAndBounded) {
    FramePacer pacer;
    const Clock::time_point t0 = Clock::time_point{} + std::chrono::seconds(10);
    // The first frame has no earlier one to measure from and counts as 1/60 s.
    EXPECT_FLOAT_EQ(pacer.frameShown(t0), 1.0f / 60.0f);
    EXPECT_NEAR(pacer.frameShown(t0 + milliseconds(20)), 0.02f, 1e-6f);
    // The real gap is 4.98 s, but the result is capped at a quarter of a second.
    EXPECT_FLOAT_EQ(pacer.frameShown(t0 + std::chrono::seconds(5)), 0.25f);
}

}  // namespace
}  // namespace desktop
