/*
 * Opens the score database and registers the leaderboard calls in a service table that the room
 * server is then given. The board configuration is read before the database is opened, so a bad
 * configuration leaves the database untouched.
 */
#include "server_leaderboards.hpp"

#include "game_services/board_config.hpp"
#include "store/data_directory.hpp"

namespace {

constexpr const char* kDatabaseName = "leaderboards.sqlite";

std::optional<std::filesystem::path> databasePath(const ServerOptions& options,
                                                  std::string& error) {
    // A path from the options is used as it stands; the user's data folder is looked up just when
    // none was given.
    if (!options.leaderboardDb.empty()) return std::filesystem::path(options.leaderboardDb);
    const auto folder = store::resolveDataDirectory(std::nullopt, store::processEnvironment());
    if (folder.status != store::StoreStatus::ok) {
        error = "no data folder for the leaderboards' database (--leaderboard-db names one)";
        return std::nullopt;
    }
    return folder.path / kDatabaseName;
}

}  // namespace

std::unique_ptr<ServerLeaderboards> openLeaderboards(const ServerOptions& options,
                                                     std::shared_ptr<spdlog::logger> log,
                                                     std::string& error) {
    auto served = std::make_unique<ServerLeaderboards>();
    // Switched off is not a failure: the caller gets an object with an empty service table, where
    // nullptr would stop the server.
    if (options.noLeaderboards) return served;
    auto boards = game_services::readBoardConfig(options.leaderboards, error);
    if (!boards) return nullptr;
    const auto path = databasePath(options, error);
    if (!path) return nullptr;
    served->table = store::ScoreTable::open(*path, error);
    if (!served->table) {
        error = path->string() + ": " + error;
        return nullptr;
    }
    // Logged before the next statement, which moves both the boards and the logger away.
    log->info("leaderboards: {} boards kept in {}", boards->size(), path->string());
    // The service works on the table by reference, so the table must outlive it;
    // ServerLeaderboards declares the table first and so destroys it last.
    served->service = std::make_unique<game_services::LeaderboardService>(
        *served->table, std::move(*boards), std::move(log));
    served->service->addTo(served->services);
    return served;
}
