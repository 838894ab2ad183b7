#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "room.hpp"

namespace net {

// Every room of a server by name, and each matchmaking pool's rooms in creation order.
class RoomDirectory {
  public:
    Room* find(const std::string& name);
    // The oldest open, visible room of the pool with a free seat, so that rooms fill up.
    Room* findJoinable(const std::string& pool);
    // `name` must be free.
    Room& create(std::string name, std::string pool, std::uint8_t maxPlayers, bool open,
                 bool visible);
    void remove(const Room& room);
    std::size_t size() const { return byName_.size(); }
    // A name no room has.
    std::string freshName();

  private:
    std::unordered_map<std::string, std::unique_ptr<Room>> byName_;
    std::unordered_map<std::string, std::vector<Room*>> byPool_;
    std::uint64_t nameCounter_ = 0;
};

}  // namespace net
