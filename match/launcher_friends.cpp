// The launcher's "Play with friends": a private room made, or joined by its code, instead of
// a random one. From the join on, the launcher's wait and launch are the same.
#include <algorithm>

#include "match/launcher.hpp"
#include "match/private_room_news.hpp"
#include "match/ui_text.hpp"
#include "net/client.hpp"
#include "net/room_code.hpp"
#include "ui/canvas_group.hpp"
#include "ui/rich_text.hpp"

namespace {
// A private room's wait begins once the maker has this many players, the maker included:
// friends need longer than the launcher's four seconds to type a code.
constexpr int kPrivateRoomPlayersBeforeTheWait = 2;

std::string notACodeLine() {
    return "A room code is " + std::to_string(net::room_code::kLength) + " letters and digits";
}
}  // namespace

void Launcher::CreatePrivateRoom() {
    seek(RoomWish::CreatePrivate);
}

void Launcher::JoinRoomByCode(std::string code) {
    if (state_ == LauncherState::Idle) {
        std::optional<std::string> normalised = net::room_code::normalise(code);
        if (!normalised) {
            clearFeedback();
            return LogFeedback(notACodeLine());
        }
        wishedCode_ = std::move(*normalised);
    }
    seek(RoomWish::JoinByCode);  // which ignores it while matchmaking runs
}

// No friend may come: the maker needs a way back that is not quitting.
void Launcher::LeavePrivateRoom() {
    net::Client* c = client();
    if (state_ != LauncherState::Waiting || c == nullptr || privateRoomCode().empty()) return;
    c->leaveRoom();
    stopRoutine(wait_);
    showRoomCode("");
    setLoaderShown(false);
    isConnecting = false;
    ready = false;
    state_ = LauncherState::Idle;
    clearFeedback();
    panelUsableAgain();
}

net::Status Launcher::requestRoom(net::Client& c) {
    switch (wish_) {
        case RoomWish::CreatePrivate:
            return c.createPrivateRoom(maxPlayersPerRoom);
        case RoomWish::JoinByCode:
            return c.joinRoomByCode(wishedCode_);
        case RoomWish::Random:
            break;
    }
    net::RoomOptions options;
    options.maxPlayers = maxPlayersPerRoom;
    return c.joinRandomOrCreateRoom(options);
}

std::string Launcher::connectedLine() const {
    switch (wish_) {
        case RoomWish::CreatePrivate:
            return "OnConnectedToMaster: Next -> Create a private Room";
        case RoomWish::JoinByCode:
            return "OnConnectedToMaster: Next -> Join the Room of the code";
        case RoomWish::Random:
            break;
    }
    return "OnConnectedToMaster: Next -> try to Join Random Room";
}

// The server's reason is shown, and the panel takes presses again, so that the player can
// type the code anew.
void Launcher::onJoinRoomFailed(std::int16_t code, std::string_view message) {
    const std::string reason(message);
    LogFeedback(reason);
    device().log().warn("Launcher: the room code was refused ({} {})", code, reason);
    setLoaderShown(false);
    isConnecting = false;
    state_ = LauncherState::Idle;
    panelUsableAgain();
    if (const auto& refused = PrivateRoomNews::of(device()).codeRefused) refused(reason);
}

void Launcher::panelUsableAgain() {
    engine::GameObject* panel = controlPanel.get();
    if (panel == nullptr) return;
    panel->setActive(true);
    if (auto* group = panel->getComponent<ui::CanvasGroup>()) group->interactable = true;
}

// Friends coming in are named while the maker waits for them.
void Launcher::onPlayerEntered(const net::Player& player) {
    if (state_ == LauncherState::Waiting && !privateRoomCode().empty())
        LogFeedback(ui::richTextLiteral(player.nickname) + " joined");  // shown as typed
}

// Empty outside a private room.
std::string Launcher::privateRoomCode() {
    net::Client* c = client();
    return c != nullptr && c->isInRoom() ? c->room()->code : "";
}

int Launcher::playersToWaitFor() {
    const int asked = LaunchSettings::of(device()).humans;
    return privateRoomCode().empty() ? asked : std::max(asked, kPrivateRoomPlayersBeforeTheWait);
}

// Shown while in a private room (an empty code hides it), and given to the program: a
// headless run prints it.
void Launcher::showRoomCode(const std::string& code) {
    engine::GameObject* label = roomCode.get();
    if (label != nullptr) {
        setLabel(label, code.empty() ? "" : "Room code: " + code);
        label->setActive(!code.empty());
    }
    if (const auto& shown = PrivateRoomNews::of(device()).codeShown; shown && !code.empty())
        shown(code);
}
