#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "net/clock.hpp"
#include "net/message.hpp"
#include "net/room_code.hpp"
#include "room.hpp"
#include "token_bucket.hpp"

namespace net {

// The server's private rooms by code. A code is drawn at random, never counted up, so one
// room's code tells nothing of another's.
class PrivateRooms {
  public:
    explicit PrivateRooms(room_code::RandomSource random = room_code::systemRandom)
        : random_(std::move(random)) {}

    // A code no room holds; empty if a few draws found none, which with the rooms a server
    // holds means the random source is broken.
    std::string freshCode();
    void bind(Room& room, std::string code);
    Room* find(const std::string& code) const;
    // Forgets the room's code (the room is going).
    void release(const Room& room);
    std::size_t size() const { return byCode_.size(); }

  private:
    room_code::RandomSource random_;
    std::unordered_map<std::string, Room*> byCode_;
};

struct CodeRefusal {
    msg::Failure code;
    std::string_view text;
};

// Why a member of `pool` may not take a seat in the room its code found (null: no room has
// it), if it may not.
std::optional<CodeRefusal> refusalToJoin(const Room* room, const std::string& pool);
// What a try beyond the allowance is told.
CodeRefusal tooManyTries();

// Tries at room codes by address: a burst, then `perSecond` on average, so that nobody can
// walk through the codes, however many connections they open. Addresses that stopped
// trying are forgotten once their allowance is whole again.
class CodeTries {
  public:
    CodeTries(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}

    bool take(const std::string& address, TimePoint now);
    std::size_t tracked() const { return byAddress_.size(); }

  private:
    struct Allowance {
        TokenBucket bucket;
        TimePoint lastTry;
    };
    Duration refillTime() const;
    void forgetIdle(TimePoint now);

    double perSecond_;
    double burst_;
    std::unordered_map<std::string, Allowance> byAddress_;
    TimePoint lastSweep_{};
};

}  // namespace net
