#pragma once

#include <string_view>

// What the game's client and the room server say about the shared leaderboards, as calls of
// the server's services (net::Client::request).
namespace game_services::leaderboard_protocol {

// Args: board (string), score (int). Answers nothing; refused when the board is unknown or
// the score beyond what one match gives. The name kept is the caller's session nickname.
inline constexpr std::string_view kReport = "leaderboard.report";
// Args: board (string), offset (int), count (int). Answers the scores (int array) followed by
// one name (string) per score, best first.
inline constexpr std::string_view kTop = "leaderboard.top";
// The most rows one answer holds.
inline constexpr int kMaxRowsPerAnswer = 30;

}  // namespace game_services::leaderboard_protocol
