#pragma once

#include <algorithm>
#include <chrono>

#include "net/clock.hpp"

namespace net {

// Allows `rate` events per second on average and bursts of up to `burst`.
class TokenBucket {
  public:
    TokenBucket(double rate, double burst, TimePoint now)
        : rate_(rate), burst_(burst), tokens_(burst), last_(now) {}

    bool take(TimePoint now, double cost = 1.0) {
        refill(now);
        if (tokens_ < cost) return false;
        tokens_ -= cost;
        return true;
    }

  private:
    void refill(TimePoint now) {
        const double elapsed = std::chrono::duration<double>(now - last_).count();
        if (elapsed > 0) tokens_ = std::min(burst_, tokens_ + elapsed * rate_);
        last_ = std::max(last_, now);
    }

    double rate_;
    double burst_;
    double tokens_;
    TimePoint last_;
};

}  // namespace net
