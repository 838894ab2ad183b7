#pragma once

#include <string_view>
#include <vector>

#include "game_services/board_config.hpp"
#include "match/game_modes.hpp"

namespace engine {
class Device;
}

// The leaderboards of the services account (data/leaderboards.json), in the order a mode's
// row names them, read once per device. A broken file is a fault of the data, and leaves the
// device without boards.
struct LeaderboardConfig {
    std::vector<game_services::BoardConfig> boards;
};

inline constexpr std::string_view kLeaderboardFile = "leaderboards";

const LeaderboardConfig& leaderboardConfig(engine::Device& device);
// The board that receives the points of a mode; empty when there is none.
std::string_view leaderboardOf(engine::Device& device, const GameModeRules& mode);
