#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>

#include "game_services/game_services.hpp"
#include "store/settings_store.hpp"

namespace game_services {

// A game-services client that keeps the boards on the device: every report is logged and
// raises the board's best score in the settings store, together with the number of reports
// and the last score. It accepts reports once activated and knows only the boards it was given.
// Signing in has no account behind it: it ends as `signInResult` says (success with the
// configured user name by default), so a program or test can play either outcome.
class StoredLeaderboards final : public GameServices {
  public:
    struct SignInResult {
        bool succeeds = true;
        std::string userName = "Player";
    };

    // The store is looked up on every report, as a program may install its own after start.
    using StoreAccess = std::function<store::SettingsStore&()>;

    StoredLeaderboards(StoreAccess store, std::shared_ptr<spdlog::logger> logger);

    // A board reports are accepted for; the identifier may not be empty.
    void addBoard(std::string board);

    // How the next sign-ins end.
    void setSignInResult(SignInResult result);

    void initialise(const ClientConfig& config) override;
    void signIn(SignInDone done) override;
    bool authenticated() const override { return authenticated_; }
    std::string userName() const override;
    void activate() override;
    bool active() const override { return active_; }
    void reportScore(std::string_view board, std::int64_t score, Completion done) override;
    void showLeaderboard(std::string_view board) override;
    // The device's own best as the one row (named after the signed-in user, else "You").
    void loadTop(std::string_view board, int count, PageDone done) override;

    // What the store holds for a board.
    std::optional<std::int64_t> best(std::string_view board) const;
    std::optional<std::int64_t> last(std::string_view board) const;
    int reports(std::string_view board) const;

    // The settings keys a board's records sit under.
    static std::string bestKey(std::string_view board);
    static std::string lastKey(std::string_view board);
    static std::string countKey(std::string_view board);

  private:
    bool knows(std::string_view board) const;
    ReportOutcome record(std::string_view board, std::int64_t score);
    std::optional<std::int64_t> readScore(const std::string& key) const;

    StoreAccess store_;
    std::shared_ptr<spdlog::logger> logger_;
    std::vector<std::string> boards_;
    SignInResult signInResult_;
    ClientConfig config_;
    bool authenticated_ = false;
    bool active_ = false;
};

}  // namespace game_services
