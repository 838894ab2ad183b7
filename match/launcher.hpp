#pragma once

#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/device.hpp"
#include "engine/registry.hpp"
#include "engine/routine.hpp"
#include "net/client_listener.hpp"
#include "net/status.hpp"
#include "net/subscription.hpp"

namespace net {
class Client;
}
namespace netsync {
class RpcTable;
}

// What the program asks of the matchmaking: which server, and how many humans a headless run
// waits for before the launcher's own wait begins.
struct LaunchSettings {
    std::string serverAddress;  // empty: the embedded server on loopback
    int humans = 1;
    static LaunchSettings& of(engine::Device& device) { return device.state<LaunchSettings>(); }
};

// What the launcher asks the server for: a random room (Play), or a private room that it
// makes or joins by a friend's code ("Play with friends").
enum class RoomWish : std::uint8_t { Random, CreatePrivate, JoinByCode };

// Where the launcher is in one visit of the menu.
enum class LauncherState : std::uint8_t { Idle, Connecting, Joining, Creating, Waiting, Launching };

// The matchmaking of the menu scene. Play (Connect) connects to the room server, joins a
// random open room or makes one, and waits kWaitSeconds from the join; the member that is
// master when its own wait ends closes the room and calls "launch" with the player count on
// every member, and each member loads the match scene of the mode itself. A private room goes
// the same way, except that its wait begins once a friend is in (launcher_friends.cpp).
class Launcher : public engine::Component, public net::ClientListener {
  public:
    static constexpr float kWaitSeconds = 4.0f;
    static constexpr std::uint8_t kRoomSize = 4;

    // Per device: the launcher of the open menu, or null.
    static Launcher* instance(engine::Device& device);

    engine::Ref<engine::GameObject> controlPanel;  // data: canvas group, animator trigger "close"
    engine::Ref<engine::GameObject> feedbackText;  // data: a text label, one message a line
    std::uint8_t maxPlayersPerRoom = kRoomSize;    // data
    engine::Ref<engine::GameObject> loaderAnime;   // data: the spinner shown while connecting
    engine::Ref<engine::GameObject> roomCode;      // data: a label: a private room's code
    bool isConnecting = false;
    std::string gameVersion = "1.1";
    bool ready = false;
    bool launched = false;

    LauncherState state() const { return state_; }
    RoomWish wish() const { return wish_; }
    bool started() const { return started_; }

    void Connect();
    void LogFeedback(const std::string& message);
    // RPC: every member, the sender included, takes the player count and loads the match.
    void launch(std::uint8_t userCount);

    // engine::Component
    void awake() override;
    void start() override;
    void onDestroy() override;

    // --- Play with friends (launcher_friends.cpp) ---
    // Makes a private room and shows its code while friends join.
    void CreatePrivateRoom();
    // Joins the private room of a friend's code; a code of the wrong form is refused here.
    void JoinRoomByCode(std::string code);
    // Leaves a private room still waiting for friends, back to the menu's choices.
    void LeavePrivateRoom();
    void onJoinRoomFailed(std::int16_t code, std::string_view message) override;
    void onPlayerEntered(const net::Player& player) override;

    // net::ClientListener
    void onConnectedToMaster() override;
    void onJoinRandomFailed(std::int16_t code, std::string_view message) override;
    void onCreatedRoom() override;
    void onCreateRoomFailed(std::int16_t code, std::string_view message) override;
    void onJoinedRoom() override;
    void onDisconnected(net::DisconnectCause cause) override;

  private:
    void seek(RoomWish wish);
    net::Status requestRoom(net::Client& client);
    std::string connectedLine() const;
    std::string privateRoomCode();
    int playersToWaitFor();
    void showRoomCode(const std::string& code);
    void panelUsableAgain();
    net::Client* client();
    void clearFeedback();
    void closeControlPanel();
    void setLoaderShown(bool shown);
    void askForRoom();
    engine::Routine waitTimer();
    bool mayLaunch(std::uint8_t userCount);
    void sendLaunch();
    void loadMatchScene();

    net::Subscription events_;
    LauncherState state_ = LauncherState::Idle;
    RoomWish wish_ = RoomWish::Random;
    std::string wishedCode_;
    bool started_ = false;
    engine::RoutineId wait_ = 0;
};

// The scene a launch loads for the mode: its one scene, or for a mode of rotating scenes the
// next one of this device's rotation (stored under "ArenaIndex").
std::string nextMatchScene(engine::Device& device);

// True once this device has launched a match and is back at an idle menu.
bool backAtMenuAfterMatch(engine::Device& device);

void registerLauncher(engine::Registry& registry, netsync::RpcTable& rpcs);
