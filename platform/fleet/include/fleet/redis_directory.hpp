#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/logger.h>

#include "fleet/directory.hpp"
#include "fleet/redis_address.hpp"

namespace fleet {

struct RedisDirectoryOptions {
    HostPort redis;
    // An entry not refreshed within this long is gone: the liveness of its server.
    std::chrono::milliseconds ttl{6000};
    std::chrono::milliseconds refresh{2000};
    // Longest a call may wait for Redis: the server's step waits this long at worst, once,
    // before the directory counts Redis lost and stops asking until its next attempt.
    std::chrono::milliseconds timeout{100};
    std::chrono::milliseconds backoffFirst{250};
    std::chrono::milliseconds backoffLongest{8000};
    // Put before every key, so that fleets (or tests) can share one Redis.
    std::string keyPrefix = "brawl:";
};

// The directory in Redis: each room a hash that expires unless refreshed, its seat claims a
// sorted set by expiry, each pool a sorted set of its joinable rooms by age. Claims and
// publications run as Lua scripts, so each is atomic. One connection, used from the
// server's thread; a lost connection is tried again with doubling back-off and logged.
class RedisDirectory final : public Directory {
  public:
    RedisDirectory(RedisDirectoryOptions options, std::shared_ptr<spdlog::logger> logger);
    ~RedisDirectory() override;
    RedisDirectory(const RedisDirectory&) = delete;
    RedisDirectory& operator=(const RedisDirectory&) = delete;

    void registerServer(const ServerEntry& self) override;
    void publish(const RoomEntry& entry, std::span<const std::string> settled) override;
    void withdraw(std::string_view room) override;
    std::optional<SeatClaim> claim(std::string_view pool, std::string_view claimId,
                                   std::chrono::milliseconds hold) override;
    NamedSeat claimNamed(std::string_view room, std::string_view claimId,
                         std::chrono::milliseconds hold, SeatClaim& out) override;
    std::optional<RoomEntry> find(std::string_view room) override;
    void tick() override;
    bool reachable() const override;

    class Connection;

  private:
    using SteadyTime = std::chrono::steady_clock::time_point;

    bool connect();
    void lost(std::string why);  // a copy: the connection that held it goes
    void refreshAll();
    void writeRoom(const RoomEntry& entry, std::span<const std::string> settled);
    // Sends a write without waiting for its answer; settle() reads the answers (before any
    // call that needs one, and every tick), dropping the connection when it broke.
    void queue(const std::vector<std::string>& args);
    bool settle();
    std::string roomKey(std::string_view room) const;
    std::string claimsKey(std::string_view room) const;
    std::string url() const;

    RedisDirectoryOptions options_;
    std::shared_ptr<spdlog::logger> log_;
    std::unique_ptr<Connection> connection_;
    std::optional<ServerEntry> self_;
    std::map<std::string, RoomEntry, std::less<>> own_;  // what is kept alive
    SteadyTime nextRefresh_{};
    SteadyTime nextAttempt_{};
    std::chrono::milliseconds backoff_;
};

}  // namespace fleet
