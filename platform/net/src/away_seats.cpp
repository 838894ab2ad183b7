/*
 * Keeps one seat for each room and actor, from keep until take or takeExpired removes it. In
 * between, hold adds messages to the seat's log until the log outgrows its limit.
 */
#include "away_seats.hpp"

namespace net {

void AwaySeats::keep(AwaySeat seat, TimePoint now) {
    seat.deadline = now + window_;
    // Made before the seat is moved into the map.
    const Key key{seat.room, seat.actor};
    seats_.insert_or_assign(key, std::move(seat));
}

const AwaySeat* AwaySeats::find(const Room& room, ActorNumber actor) const {
    auto it = seats_.find(Key{&room, actor});
    return it == seats_.end() ? nullptr : &it->second;
}

std::optional<AwaySeat> AwaySeats::take(const Room& room, ActorNumber actor) {
    auto it = seats_.find(Key{&room, actor});
    if (it == seats_.end()) return std::nullopt;
    AwaySeat seat = std::move(it->second);
    seats_.erase(it);
    return seat;
}

void AwaySeats::hold(const Room& room, ActorNumber actor, std::span<const std::uint8_t> message,
                     TimePoint now) {
    auto it = seats_.find(Key{&room, actor});
    if (it == seats_.end() || it->second.overflowed) return;
    AwaySeat& seat = it->second;
    seat.log.append(message, now);
    // The message that crosses the limit is still logged; later ones are not.
    seat.overflowed = seat.log.bytes() > maxHeldBytes_;
}

std::vector<AwaySeat> AwaySeats::takeExpired(TimePoint now) {
    std::vector<AwaySeat> expired;
    for (auto it = seats_.begin(); it != seats_.end();) {
        // An overflowed seat goes at once, ahead of its deadline. A deadline equal to `now` has
        // ended.
        if (it->second.deadline > now && !it->second.overflowed) {
            ++it;
            continue;
        }
        expired.push_back(std::move(it->second));
        it = seats_.erase(it);
    }
    return expired;
}

}  // namespace net
