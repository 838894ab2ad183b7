/*
 * Takes a device from no connection to a loading match, partly through network callbacks and
 * partly by polling. start resets the match statics and connects, onConnectedToMaster asks for a
 * random room, onJoinRandomFailed creates one instead, and update waits for enough players before
 * it calls launch. Other failures are only logged. launched_ turns true once and is not reset,
 * which keeps both the room search and the launch from running a second time.
 */
#include "match/quick_match.hpp"

#include "engine/device.hpp"
#include "match/device_setup.hpp"
#include "match/game_modes.hpp"
#include "match/loading.hpp"
#include "match/prefs.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "netsync/network_system.hpp"

namespace {
net::Client* clientOf(engine::Device& device) {
    auto* network = device.findSystem<netsync::NetworkSystem>();
    return network != nullptr ? &network->client() : nullptr;
}
}  // namespace

void QuickMatch::start() {
    net::Client* client = clientOf(device());
    if (client == nullptr) {
        device().log().error("QuickMatch: this device has no network");
        return;
    }
    // Subscribes before connecting, so that no callback of the connection made below can be
    // missed.
    events_ = client->addListener(*this);
    client->setAutomaticallySyncScene(false);
    Statics& statics = Statics::of(device());
    // The statics belong to the device, not to this component, so entries of an earlier match
    // would otherwise carry over into the next.
    statics.minionMasters.fill(0);
    statics.listem.clear();
    if (Loading* overlay = Loading::instance(device())) overlay->gameObject().setActive(false);
    client->setNickname(prefs(device()).getString(settings_keys::kPlayerName));
    // A client already in the lobby has its connection behind it, so the step that normally
    // follows the callback is taken directly. A client that is connected but not yet in the lobby
    // gets no call here and goes on when the callback arrives.
    if (client->isInLobby()) {
        onConnectedToMaster();
    } else if (!client->isConnected()) {
        const net::Status status =
            client->connect(gameClientSettings(LaunchSettings::of(device()).serverAddress));
        if (status != net::Status::Ok)
            device().log().error("QuickMatch: cannot connect: {}", net::statusName(status));
    }
}

void QuickMatch::onConnectedToMaster() {
    // After the launch, a new arrival at the master server must not start another room search.
    if (launched_) return;
    net::Client* client = clientOf(device());
    if (client == nullptr) return;
    if (const net::Status status = client->joinRandomRoom(); status != net::Status::Ok)
        device().log().error("Cannot look for a room: {}", net::statusName(status));
}

void QuickMatch::onJoinRandomFailed(std::int16_t code, std::string_view message) {
    device().log().info("No open room ({} {}): creating one", code, message);
    net::RoomOptions options;
    // The room's limit is a single byte, so the setting has to lie between 0 and 255 to survive
    // the cast.
    options.maxPlayers = static_cast<std::uint8_t>(LaunchSettings::of(device()).maxPlayersPerRoom);
    net::Client* client = clientOf(device());
    if (client == nullptr) return;
    if (const net::Status status = client->createRoom({}, options); status != net::Status::Ok)
        device().log().error("Cannot create a room: {}", net::statusName(status));
}

void QuickMatch::onCreateRoomFailed(std::int16_t code, std::string_view message) {
    device().log().error("Cannot create a room ({} {})", code, message);
}

void QuickMatch::onJoinedRoom() {
    device().log().info("Joined a room; waiting for {} human(s)",
                        LaunchSettings::of(device()).humans);
}

void QuickMatch::onDisconnected(net::DisconnectCause cause) {
    device().log().warn("Disconnected: {}", net::disconnectCauseName(cause));
}

void QuickMatch::update() {
    net::Client* client = clientOf(device());
    if (launched_ || client == nullptr || !client->isInRoom()) return;
    // At least the asked number, not exactly: several players may enter between two frames.
    if (static_cast<int>(client->playerCount()) >= LaunchSettings::of(device()).humans) launch();
}

void QuickMatch::launch() {
    // Set first, because update keeps running while the scene loads and would otherwise launch
    // again on the next frame.
    launched_ = true;
    // Dereferenced without a check, as update has just found the client non-null; another caller
    // would have to make sure of that too.
    net::Client& client = *clientOf(device());
    // Each member runs launch, but the room's state is changed by the master client alone.
    if (client.isMasterClient()) {
        client.setRoomOpen(false);
        client.setRoomVisible(false);
    }
    // Takes the number asked for, not the number present: with 2 asked for and 3 in the room it is
    // 2.
    Statics::of(device()).userCount = LaunchSettings::of(device()).humans;
    auto load = networkedLevelLoad(device(), matchScene());
    load->allowSceneActivation = true;
}

// A mode of rotating scenes plays them in turn on each device; the others have one scene.
std::string QuickMatch::matchScene() {
    const GameModeRules& rules = gameModeRules(Statics::of(device()));
    if (rules.rotatingScenes <= 0) return std::string(rules.scene);
    const int index = prefs(device()).getInt(settings_keys::kArenaIndex);
    // The stored index grows by one per launch and is wrapped only when read, so it stays usable
    // if a mode has a different number of scenes.
    prefs(device()).setInt(settings_keys::kArenaIndex, index + 1);
    const int n = rules.rotatingScenes;
    // The remainder of a negative number is negative or zero in C++, so n is added and the
    // remainder taken again. With n = 3, index 4 gives 1, and index -1 gives -1, then 2, then 2.
    // The suffix thus runs from 0 to n - 1.
    return std::string(rules.scene) + std::to_string(((index % n) + n) % n);
}

void QuickMatch::onDestroy() {
    // Ends the subscription, so that the client does not call a component that is being destroyed.
    events_.reset();
}

void registerQuickMatch(engine::Registry& registry) {
    registry.add<QuickMatch>("QuickMatch");
}
