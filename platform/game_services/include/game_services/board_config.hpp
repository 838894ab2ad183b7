#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game_services {

// One leaderboard of the services account: its identifier and the highest score one report
// may carry (what one match can give at most).
struct BoardConfig {
    std::string id;
    std::int64_t maxScore = 0;
    std::string title;  // what its screen is headed with; the id when none is given
};

// Reads {"boards": [{"id": "...", "maxScore": N, "title": "..."}, ...]}: identifiers plain
// names of at most kMaxBoardIdLength bytes, all different, scores from 1 to kMaxBoardScore,
// titles (optional) of at most kMaxBoardIdLength bytes. Anything else gives nullopt with
// `error` naming the field.
inline constexpr std::size_t kMaxBoardIdLength = 64;
inline constexpr std::int64_t kMaxBoardScore = 1'000'000;
std::optional<std::vector<BoardConfig>> parseBoardConfig(std::string_view json, std::string& error);
std::optional<std::vector<BoardConfig>> readBoardConfig(const std::filesystem::path& file,
                                                        std::string& error);

}  // namespace game_services
