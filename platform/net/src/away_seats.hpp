#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "net/clock.hpp"
#include "net/ids.hpp"
#include "room.hpp"
#include "seat_log.hpp"

namespace net {

// A seat whose member's connection dropped: kept, with what the room sends it, until the
// member comes back or its window ends.
struct AwaySeat {
    Room* room = nullptr;
    ActorNumber actor = kNoActor;
    std::string nickname;
    std::string secret;
    SeatLog log;
    TimePoint deadline{};
    bool overflowed = false;  // it missed more than the server keeps: given up
};

// The away seats of a server's rooms.
class AwaySeats {
  public:
    AwaySeats(Duration window, std::size_t maxHeldBytes)
        : window_(window), maxHeldBytes_(maxHeldBytes) {}

    // Zero: a member whose connection drops leaves at once.
    Duration window() const { return window_; }
    std::size_t maxHeldBytes() const { return maxHeldBytes_; }
    bool enabled() const { return window_ > Duration{0}; }

    void keep(AwaySeat seat, TimePoint now);
    const AwaySeat* find(const Room& room, ActorNumber actor) const;
    std::optional<AwaySeat> take(const Room& room, ActorNumber actor);
    // Holds a reliable message for the seat; one that goes beyond its bytes is given up.
    void hold(const Room& room, ActorNumber actor, std::span<const std::uint8_t> message,
              TimePoint now);
    // Removes and returns the seats whose window has ended or that missed too much.
    std::vector<AwaySeat> takeExpired(TimePoint now);
    std::size_t size() const { return seats_.size(); }

  private:
    using Key = std::pair<const Room*, ActorNumber>;
    Duration window_;
    std::size_t maxHeldBytes_;
    std::map<Key, AwaySeat> seats_;
};

}  // namespace net
