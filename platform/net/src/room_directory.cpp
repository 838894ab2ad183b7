/*
 * Owns a server's rooms and finds them by name or by pool. byName_ holds the owning pointers and
 * byPool_ plain ones to the same rooms, so create and remove must change both.
 */
#include "room_directory.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace net {

Room* RoomDirectory::find(const std::string& name) {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

Room* RoomDirectory::findJoinable(const std::string& pool) {
    auto it = byPool_.find(pool);
    if (it == byPool_.end()) return nullptr;
    for (Room* room : it->second) {
        if (room->joinable()) return room;
    }
    return nullptr;
}

Room& RoomDirectory::create(std::string name, std::string pool, std::uint8_t maxPlayers, bool open,
                            bool visible) {
    auto room = std::make_unique<Room>(name, pool, maxPlayers, open, visible);
    Room& ref = *room;
    byPool_[pool].push_back(&ref);
    byName_.emplace(std::move(name), std::move(room));
    return ref;
}

// The pool lets go of its pointer while the room is still alive, and a pool left empty loses its
// entry.
void RoomDirectory::remove(const Room& room) {
    // Copied: erasing destroys the room these refer into.
    const std::string name = room.name();
    auto pool = byPool_.find(room.pool());
    if (pool != byPool_.end()) {
        std::erase(pool->second, &room);
        if (pool->second.empty()) byPool_.erase(pool);
    }
    byName_.erase(name);
}

// Taken names are passed over: with the counter at 2 and a room-3 present, the result is room-4.
std::string RoomDirectory::freshName() {
    std::string name;
    do {
        name = fmt::format("room-{}", ++nameCounter_);
    } while (byName_.contains(name));
    return name;
}

}  // namespace net
