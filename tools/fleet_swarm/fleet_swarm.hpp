#pragma once

#include <atomic>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

namespace fleet_swarm {

struct SwarmOptions {
    std::vector<std::string> servers;  // "host:port" of each server of the fleet
    int clients = 1200;
    int threads = 4;
    int roomSize = 4;
    double matchSeconds = 30.0;  // how long a full room plays before its members go again
    std::uint64_t seed = 1;
};

struct SwarmTally {
    std::atomic<std::int64_t> inLobby{0};
    std::atomic<std::int64_t> playing{0};  // members of full rooms that play
    std::atomic<std::uint64_t> matchesMade{0};
    std::atomic<std::uint64_t> linksLost{0};
    std::atomic<std::uint64_t> joinsRefused{0};
    std::atomic<std::uint64_t> errorLines{0};
};

// Light protocol clients that play as the game's launcher does: each connects to one server
// of the fleet (the next on the list), joins a random room of `roomSize` or makes one (the
// fleet may send it to another server), plays its match (a fighter's record ten times a
// second, an RPC twice a second; the master closes the full room), then leaves, connects to
// a server again and goes on. A client whose server is gone starts over on another.
void runSwarm(const SwarmOptions& options, SwarmTally& tally, std::stop_token stop);

}  // namespace fleet_swarm
