#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Device;
}

namespace game_services {

// How a score report ended, handed to its completion.
enum class ReportOutcome { Sent, NotSignedIn, UnknownBoard, Failed };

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
    // Shows the screen of the board with the configured identifier (where the platform has one).
    virtual void showLeaderboard(std::string_view board) = 0;
};

// The device's client, once installed; nullptr before.
GameServices* find(engine::Device& device);
// Installs `client` as the device's game-services client, replacing any earlier one.
void install(engine::Device& device, std::unique_ptr<GameServices> client);

}  // namespace game_services
