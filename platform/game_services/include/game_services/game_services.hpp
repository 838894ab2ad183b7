#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Device;
}

namespace game_services {

// How a score report ended, handed to its completion.
enum class ReportOutcome { Sent, NotSignedIn, UnknownBoard, Failed };

// The best rows of a board, best first, and whether they come from the shared board of the
// server ("online") or from what this device kept of its own reports.
struct LeaderboardRow {
    std::string name;
    std::int64_t score = 0;
};
struct LeaderboardPage {
    std::string board;
    bool online = false;
    std::vector<LeaderboardRow> rows;
};

// How the client is set up before signing in; the defaults ask for nothing extra.
struct ClientConfig {
    bool debugLogging = false;  // the client logs its own steps
};

std::string_view describe(ReportOutcome outcome);

// The device's game-services client: the platform's leaderboards. Boards are named by the
// identifiers the services account issues. A report completes once, on the main thread,
// possibly before reportScore returns.
class GameServices {
  public:
    using Completion = std::function<void(ReportOutcome)>;
    // Handed true once the local user is signed in, false when authentication failed.
    using SignInDone = std::function<void(bool)>;

    virtual ~GameServices() = default;
    virtual void initialise(const ClientConfig& config) = 0;
    // Starts authenticating the local user; `done` runs once, on the main thread, possibly
    // before signIn returns. Signing in again while signed in succeeds at once.
    virtual void signIn(SignInDone done) = 0;
    // Whether the local user is signed in, and the name the account shows (empty before).
    virtual bool authenticated() const = 0;
    virtual std::string userName() const = 0;
    // Makes this client the platform's social provider; reports made before it fail.
    virtual void activate() = 0;
    virtual bool active() const = 0;
    virtual void reportScore(std::string_view board, std::int64_t score, Completion done) = 0;
    // Shows the screen of the board with the configured identifier: the screen set with
    // setScreen, or (without one) a log line.
    virtual void showLeaderboard(std::string_view board) = 0;

    // The best `count` rows of a board; `done` runs once, on the main thread, possibly before
    // loadTop returns.
    using PageDone = std::function<void(const LeaderboardPage&)>;
    virtual void loadTop(std::string_view board, int count, PageDone done) = 0;

    // What shows a board's screen; empty for none. Whoever sets it clears it before it goes.
    using Screen = std::function<void(std::string_view board)>;
    void setScreen(Screen screen) { screen_ = std::move(screen); }

  protected:
    // Shows the board on the screen; false when there is none.
    bool showOnScreen(std::string_view board) const {
        if (!screen_) return false;
        screen_(board);
        return true;
    }

  private:
    Screen screen_;
};

// The device's client, once installed; nullptr before.
GameServices* find(engine::Device& device);
// Installs `client` as the device's game-services client, replacing any earlier one.
void install(engine::Device& device, std::unique_ptr<GameServices> client);

}  // namespace game_services
