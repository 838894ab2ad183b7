#pragma once

#include <memory>
#include <string>

#include <spdlog/logger.h>

#include "game_services/leaderboard_service.hpp"
#include "net/service.hpp"
#include "server_options.hpp"
#include "store/score_table.hpp"

// The shared leaderboards the server keeps: their table and the calls that reach it.
struct ServerLeaderboards {
    std::unique_ptr<store::ScoreTable> table;
    std::unique_ptr<game_services::LeaderboardService> service;
    net::ServiceTable services;
};

// Opens the leaderboards `options` ask for (none with --no-leaderboards); nullptr, with
// `error` naming the file and what is wrong, when the configuration or the database cannot
// be used.
std::unique_ptr<ServerLeaderboards> openLeaderboards(const ServerOptions& options,
                                                     std::shared_ptr<spdlog::logger> log,
                                                     std::string& error);
