#include "seat_ticket.hpp"

#include <algorithm>

namespace net {

namespace {

// However long a server says it keeps a seat, a client does not try for longer.
constexpr Duration kLongestWindow = std::chrono::minutes(2);

// What the server sends around a seat rather than to it: not numbered.
bool outsideTheSeat(const Message& m) {
    return std::holds_alternative<msg::Welcome>(m) || std::holds_alternative<msg::Refused>(m) ||
           std::holds_alternative<msg::Rejoined>(m) || std::holds_alternative<msg::Stream>(m) ||
           std::holds_alternative<msg::StreamPhase>(m);
}

}  // namespace

void SeatTicket::onReceived(const Message& message) {
    if (std::holds_alternative<msg::RoomJoined>(message)) {
        clear();
        counting_ = true;
    } else if (const auto* secret = std::get_if<msg::SeatSecret>(&message)) {
        secret_ = secret->secret;
        window_ = std::min<Duration>(std::chrono::milliseconds(secret->windowMs), kLongestWindow);
    } else if (std::holds_alternative<msg::RoomLeft>(message)) {
        clear();
    } else if (counting_ && !outsideTheSeat(message)) {
        ++received_;
    }
}

}  // namespace net
