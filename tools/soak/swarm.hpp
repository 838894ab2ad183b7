#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

#include "soak_tally.hpp"

namespace soak {

struct SwarmOptions {
    std::string server;            // "127.0.0.1:PORT"
    int honest = 0;                // protocol clients that play the game's traffic
    int rogues = 0;                // clients that send junk and floods
    double matchSeconds = 20.0;    // how long a full room plays before its members leave
    double churnPerSecond = 0.01;  // chance per second that an honest client drops and rejoins
    std::uint64_t seed = 1;
};

// Runs the swarm on `threads` threads until `stop`: honest clients matchmake into rooms of
// four, spawn a fighter, stream its record and send RPCs at the game's rates, play their
// match out and go again, some dropping and rejoining at random; rogues connect, send
// malformed packets and floods, fall silent and come back.
void runSwarm(const SwarmOptions& options, int threads, Tally& tally, std::stop_token stop);

}  // namespace soak
