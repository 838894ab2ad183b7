#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "net/clock.hpp"
#include "net/ids.hpp"

namespace net {

class Room;

// When each room streams, and when what its members streamed leaves the server.
//
// Every room ticks on a phase of its own, spread evenly over the period so that the server's
// load stays flat; members align their serialisation ticks to it. The records relayed in a
// room are then held until every member has sent its own or a short hold has passed, so that
// a member receives the room's whole tick in one packet instead of one per sender.
// Single-threaded, as the server.
class StreamCadence {
  public:
    StreamCadence(Duration period, Duration hold, Duration rephaseInterval, TimePoint epoch);

    // A zero period: rooms keep no cadence and nothing is held.
    bool enabled() const { return period_ > Duration{0}; }

    // How long from `now` until the room's next tick.
    Duration delayToNextTick(const Room& room, TimePoint now);
    // A member's records were relayed to the others: holds them unless all have sent.
    void relayed(const Room& room, ActorNumber sender, TimePoint now);
    // Whether the room's relayed records are still held at `now`.
    bool holding(const Room& room, TimePoint now) const;
    // Whether records were relayed in the room within the last period and hold: its next
    // tick is to be expected.
    bool streaming(const Room& room, TimePoint now) const;
    // Whether the room's tick is over at `now` and its packets are due to leave.
    bool releasing(const Room& room, TimePoint now) const;
    // The longest a message waits for its room's tick: a period and the hold.
    Duration longestWait() const { return period_ + hold_; }
    // Ends the holds that are over by `now`, once their packets have gone.
    void releaseDue(TimePoint now);
    // Rooms whose members are due to hear the phase again (clocks drift); each is then not
    // due for another interval.
    const std::vector<const Room*>& dueForRephase(TimePoint now);
    void forget(const Room& room);

  private:
    struct Tick {
        std::uint64_t serial = 0;  // tells a room from a later one at the same address
        Duration phase{};
        TimePoint holdUntil{};
        TimePoint lastRecordAt{};
        bool open = false;
        std::vector<ActorNumber> senders;  // who has sent within the open hold
    };
    struct Rephase {
        TimePoint at;
        const Room* room;
        std::uint64_t serial;
    };

    Tick& tickOf(const Room& room, TimePoint now);

    Duration period_;
    Duration hold_;
    Duration rephaseInterval_;
    TimePoint epoch_;
    std::uint64_t roomsSeen_ = 0;
    std::unordered_map<const Room*, Tick> ticks_;
    std::vector<const Room*> open_;  // rooms with an open hold
    std::deque<Rephase> rephases_;   // by time; entries of forgotten rooms are skipped
    std::vector<const Room*> due_;
};

}  // namespace net
