#pragma once

#include <functional>
#include <memory>

#include <spdlog/logger.h>

#include "game_services/game_services.hpp"
#include "game_services/stored_leaderboards.hpp"
#include "net/client.hpp"

namespace game_services {

// The shared leaderboards of the room server, reached through the device's room connection,
// over the device's own boards: every report is kept on the device too, and while the server
// cannot be reached (no connection, or a server without leaderboards) the device's board
// answers, as offline. Sign-in and the known boards are the local client's.
class RoomLeaderboards final : public GameServices {
  public:
    // The device's room connection, looked up at every call; nullptr when it has none.
    using ClientAccess = std::function<net::Client*()>;

    RoomLeaderboards(std::shared_ptr<StoredLeaderboards> local, ClientAccess client,
                     std::shared_ptr<spdlog::logger> logger);

    StoredLeaderboards& local() { return *local_; }

    void initialise(const ClientConfig& config) override { local_->initialise(config); }
    void signIn(SignInDone done) override { local_->signIn(std::move(done)); }
    bool authenticated() const override { return local_->authenticated(); }
    std::string userName() const override { return local_->userName(); }
    void activate() override { local_->activate(); }
    bool active() const override { return local_->active(); }
    void reportScore(std::string_view board, std::int64_t score, Completion done) override;
    void showLeaderboard(std::string_view board) override;
    void loadTop(std::string_view board, int count, PageDone done) override;

  private:
    net::Client* online() const;

    std::shared_ptr<StoredLeaderboards> local_;
    ClientAccess client_;
    std::shared_ptr<spdlog::logger> logger_;
};

// The rows of a top-rows answer (scores, then one name per score); nullopt when it is not
// one. Names are cleaned as any text from a server.
std::optional<std::vector<LeaderboardRow>> rowsOfAnswer(const net::ServiceAnswer& answer);

}  // namespace game_services
