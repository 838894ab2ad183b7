#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/ids.hpp"

namespace net {

struct Player {
    ActorNumber actor = kNoActor;
    std::string nickname{};
    bool isLocal = false;
};

// Why the client is no longer connected; disconnectCauseName gives a name to show.
enum class DisconnectCause : std::uint8_t {
    DisconnectByClient,
    DisconnectByServer,
    Timeout,
    ConnectFailed,
    ServerFull,
    ProtocolMismatch,
    Refused,
};

std::string_view disconnectCauseName(DisconnectCause cause);

// Room and connection callbacks. Called only inside Client::service(), on its caller's
// thread. A listener may call back into the client, and may unsubscribe, from any callback.
class ClientListener {
  public:
    virtual ~ClientListener() = default;
    // In the lobby: after connecting, and again after leaving a room.
    virtual void onConnectedToMaster() {}
    virtual void onJoinRandomFailed(std::int16_t /*code*/, std::string_view /*message*/) {}
    virtual void onCreateRoomFailed(std::int16_t /*code*/, std::string_view /*message*/) {}
    // A private room's code was refused: no such room, a full or started one, too many tries.
    virtual void onJoinRoomFailed(std::int16_t /*code*/, std::string_view /*message*/) {}
    // This client's request made the room it is joining; onJoinedRoom follows.
    virtual void onCreatedRoom() {}
    virtual void onJoinedRoom() {}
    virtual void onLeftRoom() {}
    virtual void onDisconnected(DisconnectCause /*cause*/) {}
    // The connection dropped in a room and the client tries to take its seat back; then
    // onRejoinedRoom, or onDisconnected when that fails.
    virtual void onReconnecting() {}
    virtual void onRejoinedRoom() {}
    virtual void onPlayerEntered(const Player& /*player*/) {}
    virtual void onPlayerLeft(const Player& /*player*/) {}
    virtual void onMasterClientSwitched(const Player& /*newMaster*/) {}
    // The master published a scene load and this client synchronises scenes.
    virtual void onSceneLoadRequested(std::string_view /*scene*/) {}
};

}  // namespace net
