#include "private_rooms.hpp"

#include <chrono>

namespace net {

namespace {
// Draws of a fresh code before giving up: with a thousand rooms among 887 million codes, a
// second draw is needed about once in 900,000 rooms.
constexpr int kCodeDraws = 8;
}  // namespace

std::string PrivateRooms::freshCode() {
    for (int i = 0; i < kCodeDraws; ++i) {
        std::string code = room_code::draw(random_);
        if (!byCode_.contains(code)) return code;
    }
    return {};
}

void PrivateRooms::bind(Room& room, std::string code) {
    room.setCode(code);
    byCode_[std::move(code)] = &room;
}

Room* PrivateRooms::find(const std::string& code) const {
    auto it = byCode_.find(code);
    return it == byCode_.end() ? nullptr : it->second;
}

void PrivateRooms::release(const Room& room) {
    if (!room.code().empty()) byCode_.erase(room.code());
}

std::optional<CodeRefusal> refusalToJoin(const Room* room, const std::string& pool) {
    if (room == nullptr) return CodeRefusal{msg::Failure::NoRoomWithCode, "No room with this code"};
    if (room->pool() != pool) {
        return CodeRefusal{msg::Failure::NoRoomWithCode,
                           "This room is for another version of the game"};
    }
    if (!room->open()) return CodeRefusal{msg::Failure::RoomClosed, "This room's match has begun"};
    if (room->full()) return CodeRefusal{msg::Failure::RoomFull, "This room is full"};
    return std::nullopt;
}

CodeRefusal tooManyTries() {
    return {msg::Failure::TooManyTries, "Too many tries, wait a moment"};
}

bool CodeTries::take(const std::string& address, TimePoint now) {
    forgetIdle(now);
    auto [it, added] = byAddress_.try_emplace(address, Allowance{{perSecond_, burst_, now}, now});
    it->second.lastTry = now;
    return it->second.bucket.take(now);
}

Duration CodeTries::refillTime() const {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(burst_ / perSecond_));
}

// One sweep per refill time at most, so that it costs little however often codes are tried.
void CodeTries::forgetIdle(TimePoint now) {
    const Duration whole = refillTime();
    if (now - lastSweep_ < whole) return;
    lastSweep_ = now;
    std::erase_if(byAddress_,
                  [&](const auto& entry) { return now - entry.second.lastTry >= whole; });
}

}  // namespace net
