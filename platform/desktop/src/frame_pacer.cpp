/*
 * Spaces frames against a steady-clock deadline while vertical sync is off, and separately
 * measures the time between shown frames; the two share no state, so a change of pacing mode never
 * disturbs the measured frame time.
 */
#include "frame_pacer.hpp"

#include <algorithm>

namespace desktop {

int FramePacer::swapInterval(int vSyncCount) {
    return std::clamp(vSyncCount, 0, 4);
}

FramePacer::Clock::duration FramePacer::waitBeforeShowing(Clock::time_point now,
                                                          int targetFrameRate, int vSyncCount) {
    if (vSyncCount > 0 || targetFrameRate <= 0) {
        // Forgetting the deadline makes the next paced frame start a new rhythm instead of
        // measuring from a stale one.
        haveDeadline_ = false;
        return Clock::duration::zero();
    }
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / std::min(targetFrameRate, 1000)));
    if (!haveDeadline_ || deadline_ + period < now) {
        // First paced frame, or a stall longer than a period: start the rhythm from here.
        deadline_ = now;
        haveDeadline_ = true;
        return Clock::duration::zero();
    }
    // With a 20 ms period and a deadline at 100, a call at 105 moves it to 120 and waits 15.
    deadline_ += period;
    return std::max(deadline_ - now, Clock::duration::zero());
}

float FramePacer::frameShown(Clock::time_point now) {
    float seconds = 1.0f / 60.0f;
    if (shownBefore_) seconds = std::chrono::duration<float>(now - lastShown_).count();
    lastShown_ = now;
    shownBefore_ = true;
    return std::clamp(seconds, 0.0f, 0.25f);
}

}  // namespace desktop
