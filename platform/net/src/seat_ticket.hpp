#pragma once

#include <cstdint>
#include <string>

#include "net/clock.hpp"
#include "net/message.hpp"

namespace net {

// What a client needs to take its seat back over a new connection after the old one
// dropped: the seat's secret, how long the server keeps the seat, and how many of the seat's
// reliable messages arrived (counted as they arrive, the same ones the server numbers).
class SeatTicket {
  public:
    void onReceived(const Message& message);
    bool usable() const { return !secret_.empty() && window_ > Duration{0}; }
    Duration window() const { return window_; }
    msg::Rejoin rejoin(std::string room, ActorNumber actor) const {
        return msg::Rejoin{std::move(room), actor, secret_, received_};
    }
    void clear() { *this = SeatTicket{}; }

  private:
    std::string secret_;
    Duration window_{0};
    std::uint32_t received_ = 0;
    bool counting_ = false;
};

}  // namespace net
