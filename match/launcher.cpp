#include "match/launcher.hpp"

#include <climits>

#include "anim/animator.hpp"
#include "engine/instance_slot.hpp"
#include "frontend/music_controller.hpp"
#include "match/device_setup.hpp"
#include "match/game_modes.hpp"
#include "match/loading.hpp"
#include "match/match_record.hpp"
#include "match/prefs.hpp"
#include "match/scene_names.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "match/ui_text.hpp"
#include "net/client.hpp"
#include "netsync/network_system.hpp"
#include "ui/canvas_group.hpp"

namespace {
// Launches of this device's run, for the program's run flow.
struct LaunchCount {
    int launches = 0;
};

constexpr int kNeverSleep = -1;  // the screen timeout that never dims the screen

netsync::NetworkSystem* networkOf(engine::Device& device) {
    return device.findSystem<netsync::NetworkSystem>();
}

// The music player survives scene changes; a device without one plays no music.
void stopMusic(engine::Device& device) {
    if (MusicController* music = MusicController::instance(device)) music->StopMusic();
}
void playSearchMusic(engine::Device& device) {
    if (MusicController* music = MusicController::instance(device)) music->PlaySearch();
}
void playMatchMusic(engine::Device& device) {
    if (MusicController* music = MusicController::instance(device)) music->PlayMusic();
}
}  // namespace

Launcher* Launcher::instance(engine::Device& device) {
    return engine::InstanceSlot<Launcher>::get(device);
}

net::Client* Launcher::client() {
    auto* n = networkOf(device());
    return n != nullptr ? &n->client() : nullptr;
}

// ---- creation and start

void Launcher::awake() {
    engine::InstanceSlot<Launcher>::set(device(), this);
    if (!loaderAnime)
        device().log().error("<Color=Red><b>Missing</b></Color> loaderAnime Reference.");
    device().facts().sleepTimeout = kNeverSleep;
    if (net::Client* c = client()) {
        events_ = c->addListener(*this);
        c->setAutomaticallySyncScene(false);
    } else {
        device().log().error("Launcher: this device has no network");
    }
    Statics::of(device()).userCount = maxPlayersPerRoom;
}

void Launcher::start() {
    Statics& statics = Statics::of(device());
    statics.minionMasters.fill(0);
    statics.listem.clear();
    if (Loading* overlay = Loading::instance(device())) overlay->gameObject().setActive(false);
    started_ = true;
}

void Launcher::onDestroy() {
    events_.reset();
    if (instance(device()) == this) engine::InstanceSlot<Launcher>::set(device(), nullptr);
}

// ---- play

// The panel stops taking presses once play is pressed; a press made some other way while
// matchmaking runs must not start it over (and leave the room it is waiting in).
void Launcher::Connect() {
    seek(RoomWish::Random);
}

void Launcher::seek(RoomWish wish) {
    if (state_ != LauncherState::Idle) {
        device().log().debug("Launcher: play pressed again while matchmaking; ignored");
        return;
    }
    wish_ = wish;
    showRoomCode("");
    stopMusic(device());
    clearFeedback();
    isConnecting = true;
    closeControlPanel();
    setLoaderShown(true);
    net::Client* c = client();
    if (c == nullptr) return;
    if (c->isConnected()) {
        LogFeedback("Joining Room...");
        askForRoom();
    } else {
        LogFeedback("Connecting...");
        state_ = LauncherState::Connecting;
        net::ClientSettings settings =
            gameClientSettings(LaunchSettings::of(device()).serverAddress);
        settings.gameVersion = gameVersion;
        if (const net::Status status = c->connect(settings); status != net::Status::Ok)
            device().log().error("Launcher: cannot connect: {}", net::statusName(status));
    }
    playSearchMusic(device());
}

void Launcher::LogFeedback(const std::string& message) {
    if (engine::GameObject* text = feedbackText.get())
        setLabel(text, labelOf(text) + "\n" + message);
}

void Launcher::clearFeedback() {
    setLabel(feedbackText.get(), "");
}

void Launcher::closeControlPanel() {
    engine::GameObject* panel = controlPanel.get();
    if (panel == nullptr) return;
    if (auto* group = panel->getComponent<ui::CanvasGroup>()) group->interactable = false;
    if (auto* animator = panel->getComponent<anim::Animator>()) animator->setTrigger("close");
}

void Launcher::setLoaderShown(bool shown) {
    if (engine::GameObject* loader = loaderAnime.get()) loader->setActive(shown);
}

// Looking for a room and making one when there is none are one request, so that players who
// press play at the same moment meet in one room. A client still saying hello, or still
// leaving a room (or in one when the menu opened), asks once the server reports it in the
// lobby.
void Launcher::askForRoom() {
    net::Client* c = client();
    state_ = LauncherState::Joining;
    if (c == nullptr || !c->isInLobby()) {
        if (c != nullptr && c->isInRoom()) c->leaveRoom();
        return;
    }
    if (const net::Status status = requestRoom(*c); status != net::Status::Ok)
        device().log().error("Launcher: cannot look for a room: {}", net::statusName(status));
}

// ---- the service's callbacks

void Launcher::onConnectedToMaster() {
    if (!isConnecting) return;
    LogFeedback(connectedLine());
    device().log().info("Launcher: connected to the master server; looking for a room");
    askForRoom();
}

// Only a plain random join fails for want of a room; the launcher then makes one itself.
void Launcher::onJoinRandomFailed(std::int16_t /*code*/, std::string_view /*message*/) {
    LogFeedback("<Color=Red>OnJoinRandomFailed</Color>: Next -> Create a new Room");
    device().log().info("Launcher: no open room; creating one");
    state_ = LauncherState::Creating;
    net::RoomOptions options;
    options.maxPlayers = maxPlayersPerRoom;
    if (net::Client* c = client()) c->createRoom({}, options);
}

// The server found no open room and made one for this client (or made the private room
// asked for).
void Launcher::onCreatedRoom() {
    state_ = LauncherState::Creating;
    if (wish_ == RoomWish::CreatePrivate) return LogFeedback("OnCreatedRoom: a private Room");
    LogFeedback("<Color=Red>OnJoinRandomFailed</Color>: Next -> Create a new Room");
    device().log().info("Launcher: no open room; created one");
}

// Left as it is: the spinner and the last message stay until a disconnection.
void Launcher::onCreateRoomFailed(std::int16_t code, std::string_view message) {
    device().log().error("Launcher: no room could be made ({} {})", code, message);
}

void Launcher::onJoinedRoom() {
    net::Client* c = client();
    if (c == nullptr) return;
    const std::size_t players = c->playerCount();
    LogFeedback("<Color=Green>OnJoinedRoom</Color> with " + std::to_string(players) + " Player(s)");
    device().log().info("Launcher: joined room '{}'", c->room() ? c->room()->name : "");
    if (players == 1) device().log().info("We load the 'Room for 1' ");
    showRoomCode(privateRoomCode());
    ready = true;
    state_ = LauncherState::Waiting;
    stopRoutine(wait_);
    wait_ = startRoutine(waitTimer());
}

void Launcher::onDisconnected(net::DisconnectCause cause) {
    LogFeedback("<Color=Red>OnDisconnected</Color> " +
                std::string(net::disconnectCauseName(cause)));
    device().log().error("Launcher: disconnected: {}", net::disconnectCauseName(cause));
    stopRoutine(wait_);
    setLoaderShown(false);
    showRoomCode("");
    isConnecting = false;
    state_ = LauncherState::Idle;
    if (engine::GameObject* panel = controlPanel.get()) panel->setActive(true);
}

// ---- waiting and launching

// Every member waits from its own join; only one that is master when its wait ends launches,
// even if it becomes master later. A headless run asked for several humans first waits until
// they are in.
engine::Routine Launcher::waitTimer() {
    const int humans = playersToWaitFor();
    if (humans > 1) {
        co_await engine::WaitUntil{[this, humans] {
            net::Client* c = client();
            return c == nullptr || static_cast<int>(c->playerCount()) >= humans;
        }};
    }
    co_await engine::WaitForSeconds{kWaitSeconds};
    net::Client* c = client();
    if (device().scenes().activeSceneName() != scene_names::kMenu || c == nullptr || !c->isInRoom())
        co_return;
    if (!c->isMasterClient()) {
        device().log().info("CLIENT");
        co_return;
    }
    device().log().info("MASTER");
    sendLaunch();
}

void Launcher::sendLaunch() {
    net::Client& c = *client();
    c.setRoomVisible(false);
    c.setRoomOpen(false);
    auto* view = gameObject().getComponent<netsync::NetworkView>();
    if (view == nullptr) {
        device().log().error("<Color=Red><b>Missing</b></Color> Launcher NetworkView.");
        return;
    }
    view->rpc("launch", {static_cast<std::uint8_t>(c.playerCount())});
}

void Launcher::launch(std::uint8_t userCount) {
    if (!mayLaunch(userCount)) return;
    net::Client& c = *client();
    if (c.isMasterClient()) {
        c.setRoomVisible(false);
        c.setRoomOpen(false);
    }
    stopMusic(device());
    playMatchMusic(device());
    device().log().info(c.isMasterClient() ? "Send Launch Command" : "Recieved Launch Command");
    Statics::of(device()).userCount = userCount;
    launched = true;
    state_ = LauncherState::Launching;
    ++device().state<LaunchCount>().launches;
    MatchRecord::of(device()) = {};
    loadMatchScene();
}

// Any member can send an RPC on this view: only the room's master may launch, once, and with
// a count of seats a match has.
bool Launcher::mayLaunch(std::uint8_t userCount) {
    net::Client* c = client();
    auto* n = networkOf(device());
    if (c == nullptr || n == nullptr || !c->isInRoom() || launched) return false;
    if (n->rpcSender() != c->masterActor()) {
        device().log().warn("Launcher: launch from actor {}, who is not the master, dropped",
                            n->rpcSender());
        return false;
    }
    if (userCount < 1 || userCount > c->room()->maxPlayers) {
        device().log().warn("Launcher: launch for {} players dropped: the room seats {}", userCount,
                            c->room()->maxPlayers);
        return false;
    }
    return true;
}

void Launcher::loadMatchScene() {
    auto load = networkedLevelLoad(device(), nextMatchScene(device()));
    load->allowSceneActivation = true;
}

std::string nextMatchScene(engine::Device& device) {
    const GameModeRules& rules = gameModeRules(Statics::of(device));
    if (rules.rotatingScenes <= 0) return std::string(rules.scene);
    // The stored number may be anything another run left: its place in the rotation is
    // taken as a remainder that is never negative, and counting on past INT_MAX restarts
    // from the next place.
    const int n = rules.rotatingScenes;
    const int stored = prefs(device).getInt(settings_keys::kArenaIndex);
    const int slot = ((stored % n) + n) % n;
    prefs(device).setInt(settings_keys::kArenaIndex, stored < INT_MAX ? stored + 1 : slot + 1);
    return std::string(rules.scene) + std::to_string(slot);
}

bool backAtMenuAfterMatch(engine::Device& device) {
    const Launcher* launcher = Launcher::instance(device);
    return device.state<LaunchCount>().launches > 0 && launcher != nullptr && launcher->started() &&
           launcher->state() == LauncherState::Idle &&
           device.scenes().activeSceneName() == scene_names::kMenu;
}

void registerLauncher(engine::Registry& registry, netsync::RpcTable& rpcs) {
    registry.add<Launcher>("Launcher")
        .field("controlPanel", &Launcher::controlPanel)
        .field("feedbackText", &Launcher::feedbackText)
        .field("maxPlayersPerRoom", &Launcher::maxPlayersPerRoom)
        .field("loaderAnime", &Launcher::loaderAnime)
        .field("roomCode", &Launcher::roomCode)
        .method("Connect", &Launcher::Connect)
        .method("CreatePrivateRoom", &Launcher::CreatePrivateRoom)
        .method("LeavePrivateRoom", &Launcher::LeavePrivateRoom);
    rpcs.add<Launcher>("launch", &Launcher::launch);
}
