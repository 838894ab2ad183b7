#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "token_bucket.hpp"

namespace net {

// Lets log lines through in bursts, then at a steady rate, and counts the ones it held
// back, so that a remote peer cannot grow a log at the speed it sends.
class LineLimiter {
  public:
    LineLimiter(double perSecond, double burst, TimePoint now) : bucket_(perSecond, burst, now) {}

    // Whether a line may be written now. When it may, `held` is set to the number of lines
    // held back since the last one written.
    bool admit(TimePoint now, std::uint64_t& held) {
        if (!bucket_.take(now)) {
            ++held_;
            return false;
        }
        held = std::exchange(held_, 0);
        return true;
    }

  private:
    TokenBucket bucket_;
    std::uint64_t held_ = 0;
};

// The note a line carries when lines before it were held back.
inline std::string heldBackNote(std::uint64_t held) {
    return held == 0 ? std::string() : fmt::format(" (and {} more since the last line)", held);
}

}  // namespace net
