#pragma once

#include <chrono>

namespace desktop {

// When to show frames. With vertical sync (vSyncCount > 0) the buffer swap waits for the
// display and the pacer never sleeps; otherwise a positive target frame rate spaces frames
// evenly on a deadline that advances by one period per frame (so sleep jitter does not add
// up), and starts over from now after a long stall rather than racing to catch up.
class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    // The swap interval to ask of the context: the vsync count, at most 4.
    static int swapInterval(int vSyncCount);
    // How long to wait at `now` before showing the next frame.
    Clock::duration waitBeforeShowing(Clock::time_point now, int targetFrameRate, int vSyncCount);
    // Notes that a frame was shown at `now`; returns the seconds since the previous one
    // (1/60 for the first, at most a quarter of a second).
    float frameShown(Clock::time_point now);

  private:
    Clock::time_point deadline_{};
    bool haveDeadline_ = false;
    Clock::time_point lastShown_{};
    bool shownBefore_ = false;
};

}  // namespace desktop
