/*
 * Parses the boards file on first use, keeps the result in the device's state and turns a mode's
 * index into a board id from it.
 */
#include "match/leaderboard_config.hpp"

#include <optional>
#include <string>

#include "engine/data_files.hpp"
#include "engine/device.hpp"

namespace {

struct LoadedBoards {
    std::optional<LeaderboardConfig> config;
};

LeaderboardConfig readBoards(engine::Device& device) {
    std::string error;
    const auto json = device.data().json(kLeaderboardFile, error);
    auto boards = json ? game_services::parseBoardConfig(json->dump(), error) : std::nullopt;
    if (boards) return {std::move(*boards)};
    device.data().reportFault(std::string(kLeaderboardFile) + ".json: " + error);
    return {};
}

}  // namespace

const LeaderboardConfig& leaderboardConfig(engine::Device& device) {
    LoadedBoards& loaded = device.state<LoadedBoards>();
    // A failed read stores an empty config, which also fills the optional, so the fault is
    // reported once and not on every call.
    if (!loaded.config) loaded.config = readBoards(device);
    return *loaded.config;
}

std::string_view leaderboardOf(engine::Device& device, const GameModeRules& mode) {
    const auto& boards = leaderboardConfig(device).boards;
    const auto index = static_cast<std::size_t>(mode.leaderboard);
    // With 3 boards, index 3 gives an empty view.
    return index < boards.size() ? std::string_view(boards[index].id) : std::string_view();
}
