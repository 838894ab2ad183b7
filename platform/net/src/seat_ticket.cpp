#include "seat_ticket.hpp"

namespace net {

namespace {

// What the server sends around a seat rather than to it: not numbered.
bool outsideTheSeat(const Message& m) {
    return std::holds_alternative<msg::Welcome>(m) || std::holds_alternative<msg::Refused>(m) ||
           std::holds_alternative<msg::Rejoined>(m) || std::holds_alternative<msg::Stream>(m);
}

}  // namespace

void SeatTicket::onReceived(const Message& message) {
    if (std::holds_alternative<msg::RoomJoined>(message)) {
        clear();
        counting_ = true;
    } else if (const auto* secret = std::get_if<msg::SeatSecret>(&message)) {
        secret_ = secret->secret;
        window_ = std::chrono::milliseconds(secret->windowMs);
    } else if (std::holds_alternative<msg::RoomLeft>(message)) {
        clear();
    } else if (counting_ && !outsideTheSeat(message)) {
        ++received_;
    }
}

}  // namespace net
