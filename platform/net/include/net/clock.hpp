#pragma once

#include <chrono>

namespace net {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

// The time source of a client, a server or an in-memory network, passed in so that tests
// step time by hand and several instances run side by side.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

// The process's monotonic clock.
class SteadyClock final : public Clock {
  public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

// Time that moves only when told; for tests.
class ManualClock final : public Clock {
  public:
    TimePoint now() const override { return now_; }
    void advance(Duration step) { now_ += step; }

  private:
    TimePoint now_{};
};

}  // namespace net
