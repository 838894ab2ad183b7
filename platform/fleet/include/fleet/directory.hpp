#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "net/room_placement.hpp"

namespace fleet {

// One server process of the fleet as the others find it.
struct ServerEntry {
    std::string id;       // unique in the fleet, chosen at start
    std::string address;  // "host:port" clients are sent to
};

// A room as the fleet lists it, with the server that holds it.
struct RoomEntry {
    net::PlacedRoom room;
    std::string address;
    std::string server;
};

// A seat taken in a room of the fleet; `claim` names it until the room's server admits it.
struct SeatClaim {
    std::string room;
    std::string address;
    std::string server;
};

// What a claim of a seat in a named room found.
enum class NamedSeat { Taken, NoSuchRoom, Full, Closed, Unreachable };

// The rooms of every server of a fleet. Entries live only while their server keeps them
// alive (tick), so that a server that dies takes its rooms with it within the time to live.
// Calls answer at once or within a short timeout; while the store cannot be reached they
// do nothing and find nothing, and the entries of this server are written again once it can.
class Directory {
  public:
    virtual ~Directory() = default;

    virtual void registerServer(const ServerEntry& self) = 0;
    // Adds or updates one of this server's rooms; `settled` are seat claims of the room that
    // have become members (or were let go) and no longer count against its seats.
    virtual void publish(const RoomEntry& entry, std::span<const std::string> settled) = 0;
    virtual void withdraw(std::string_view room) = 0;
    // Takes a seat, held for `hold`, in the oldest open, visible room of `pool` whose members
    // and claims leave one free. Atomic across the fleet: two servers never take the last
    // seat of a room both.
    virtual std::optional<SeatClaim> claim(std::string_view pool, std::string_view claimId,
                                           std::chrono::milliseconds hold) = 0;
    // Takes a seat, held for `hold`, in the room of this name wherever it is, visible or not
    // (a private room found by its code): the seat in `out` when Taken.
    virtual NamedSeat claimNamed(std::string_view room, std::string_view claimId,
                                 std::chrono::milliseconds hold, SeatClaim& out) = 0;
    virtual std::optional<RoomEntry> find(std::string_view room) = 0;
    // Refreshes this server's entries when due and reconnects when the store was lost.
    virtual void tick() = 0;
    virtual bool reachable() const = 0;
};

}  // namespace fleet
