#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// A room as the server tells the rest of its fleet about it.
struct PlacedRoom {
    std::string name;
    std::string pool;  // the matchmaking pool: application id and game version
    std::uint8_t members = 0;
    std::uint8_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
};

// A seat a matchmaking request was given somewhere in the fleet.
struct FleetSeat {
    std::string room;
    std::string address;  // "host:port" of the server that holds the room
    std::string token;    // lets the client in there, once, for a short while
    bool here = false;    // the room is on this server
};

// What a server that is one of many shares with the others: its rooms, a seat in the oldest
// joinable room of a pool wherever it is, and admission of the clients sent to it. The
// server calls it on its own thread; an implementation must answer quickly (a slow or lost
// directory means serving alone, never stalling the rooms that play).
class RoomPlacement {
  public:
    virtual ~RoomPlacement() = default;

    // A seat in the oldest open, visible room of the pool with a free seat across the
    // fleet, taken so that no other server gives it away; nullopt when there is none or
    // the directory cannot be reached (the server then matches among its own rooms).
    virtual std::optional<FleetSeat> claimSeat(std::string_view pool,
                                               std::string_view nickname) = 0;
    // A seat in the room of this name wherever it is in the fleet, visible or not (a private
    // room found by its code); nullopt, with `refusal` saying why, when the room is gone,
    // full or closed, or the directory cannot be reached.
    virtual std::optional<FleetSeat> claimNamedSeat(std::string_view room,
                                                    std::string_view nickname,
                                                    std::string& refusal) = 0;
    // Whether the directory answered its last call. While it does, its answers stand for
    // this server's rooms too (their seats may be claimed by clients on their way here);
    // while it does not, the server matches among its own rooms alone.
    virtual bool answering() const = 0;
    // Whether a room of this name exists anywhere in the fleet.
    virtual bool roomExists(std::string_view name) = 0;
    // A room name no server of the fleet uses.
    virtual std::string freshRoomName() = 0;
    // The name of the private room of `code`, the same on every server of the fleet, so that
    // a code typed on any of them finds the room; it tells nothing of the code to whoever
    // reads the directory or the logs.
    virtual std::string privateRoomName(std::string_view code) = 0;
    // The room was made or changed (members, flags).
    virtual void publish(const PlacedRoom& room) = 0;
    virtual void withdraw(std::string_view name) = 0;
    // Empty when the token lets `nickname` into `room`; otherwise why not, for the log and
    // the client.
    virtual std::string admit(std::string_view room, std::string_view nickname,
                              std::string_view token) = 0;
    // Called every server step: keeps the fleet's entries alive.
    virtual void tick() = 0;
};

}  // namespace net
