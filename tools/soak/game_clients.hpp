#pragma once

#include <stop_token>
#include <string>

#include "soak_tally.hpp"

namespace soak {

struct GameClientOptions {
    std::string server;  // "127.0.0.1:PORT"
    int count = 0;       // devices of the real game, each with the autoplay pilot
    std::string mode = "arena";
    int matchFrames = 1800;  // frames of play before a device leaves and a fresh one joins
};

// Runs `count` game devices, each on a thread of its own in real time, into matches of
// `count` humans (at most four a room); a device whose match is over (its frames played, or
// the end step run) is replaced by a fresh one.
void runGameClients(const GameClientOptions& options, Tally& tally, std::stop_token stop);

}  // namespace soak
