#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include <spdlog/logger.h>

#include "game_services/board_config.hpp"
#include "net/service.hpp"
#include "store/score_table.hpp"

namespace game_services {

// The room server's side of the shared leaderboards: the report and top-rows calls of
// leaderboard_protocol, kept in a score table. A report names no player: the caller's own
// session nickname is kept. Reports to an unknown board, beyond the board's most or from a
// session without a name are refused, and the refusals logged (at most a few lines a second).
class LeaderboardService {
  public:
    LeaderboardService(store::ScoreTable& table, std::vector<BoardConfig> boards,
                       std::shared_ptr<spdlog::logger> logger);

    // Adds the calls to the server's services; this object must outlive the server.
    void addTo(net::ServiceTable& services);

    net::ServiceAnswer report(const net::ServiceCall& call);
    net::ServiceAnswer top(const net::ServiceCall& call) const;

  private:
    const BoardConfig* board(const net::Value& id) const;
    net::ServiceAnswer refuse(const net::ServiceCall& call, std::string reason);

    store::ScoreTable& table_;
    std::vector<BoardConfig> boards_;
    std::shared_ptr<spdlog::logger> log_;
    std::chrono::steady_clock::time_point lineWindow_{};
    int linesInWindow_ = 0;
    std::uint64_t linesHeld_ = 0;
};

}  // namespace game_services
