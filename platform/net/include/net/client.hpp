#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/logger.h>

#include "net/client_listener.hpp"
#include "net/clock.hpp"
#include "net/connector.hpp"
#include "net/object_handler.hpp"
#include "net/service.hpp"
#include "net/status.hpp"
#include "net/subscription.hpp"
#include "net/transport.hpp"

namespace net {

struct ClientSettings {
    // "host:port"; empty: the connector's own server (for sockets, one started on loopback).
    std::string serverAddress{};
    std::string appId{};
    std::string gameVersion{};  // only clients of the same appId and version meet
};

struct RoomOptions {
    std::uint8_t maxPlayers = 0;  // 0: the server's limit
    bool open = true;
    bool visible = true;
};

struct SpawnRequest {
    std::string templateName{};
    glm::vec3 position{0.0F};
    glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
    int viewCount = 1;
    bool roomObject = false;  // master client only
    std::vector<Value> data{};
};

struct RoomInfo {
    std::string name{};
    std::uint8_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    std::string code{};  // a private room's code; empty for the others
};

struct ClientDependencies {
    std::shared_ptr<spdlog::logger> logger;
    const Clock* clock = nullptr;
    Connector* connector = nullptr;
};

// A member of the room service. Single-threaded: every call and every callback happens on the
// caller's thread; incoming messages are handled only inside service(), which the game calls
// between frames. The logger, clock and connector must outlive the client.
class Client {
  public:
    explicit Client(ClientDependencies deps);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // --- Callbacks ---
    Subscription addListener(ClientListener& listener);
    // The one object bridge; null detaches it. It must stay valid while set.
    void setObjectHandler(ObjectHandler* handler);

    // --- Connection ---
    Status connect(const ClientSettings& settings);
    // Leaves the room (objects are destroyed locally at once); onDisconnected follows in
    // the next service().
    void disconnect();
    bool isConnected() const;  // the transport is up (also while still saying hello)
    bool isInLobby() const;    // connected to the master server, not in a room
    bool isInRoom() const;
    // The connection dropped while in a room: the room and its objects are kept while the
    // client reaches the server again and takes its seat back (onRejoinedRoom), for as long
    // as the server keeps the seat; after that onDisconnected reports the loss.
    bool isReconnecting() const;
    void setNickname(std::string nickname);
    const std::string& nickname() const;

    // --- Matchmaking ---
    Status joinRandomRoom();
    // An empty name lets the server choose one.
    Status createRoom(std::string name, const RoomOptions& options = {});
    // Joins a random open room with a free seat, or creates one of `options` when there is
    // none; the server does both in one step, so clients looking at the same moment meet.
    // onCreatedRoom comes before onJoinedRoom when the room was made.
    Status joinRandomOrCreateRoom(const RoomOptions& options = {});
    // Makes a room that no random join finds, with a code from the server (RoomInfo::code)
    // that friends join it by; onCreatedRoom, then onJoinedRoom. 0 players: the server's cap.
    Status createPrivateRoom(std::uint8_t maxPlayers = 0);
    // Joins the private room of a code as a player typed it (any case, white space around
    // it); BadValue, and nothing sent, when it cannot be a code. A refusal comes as
    // onJoinRoomFailed with the server's reason.
    Status joinRoomByCode(std::string_view code);
    Status leaveRoom();

    // --- The room ---
    std::optional<RoomInfo> room() const;
    std::size_t playerCount() const;
    // In actor-number order.
    std::vector<Player> players() const;
    ActorNumber localActor() const;
    bool isMasterClient() const;
    ActorNumber masterActor() const;
    // Master client only.
    Status setRoomOpen(bool open);
    Status setRoomVisible(bool visible);

    // --- Networked objects ---
    // Spawns on every member; runs the handler's onSpawned at once here. The room caches the
    // spawn for members who join later.
    Result<NetworkObject> spawn(const SpawnRequest& request);
    // The owner (or the master) removes an object from the room.
    Status destroy(ViewId view);
    // Master client only; anyone else gets an error line and NotMasterClient.
    Status destroyAll();
    // A view that belongs to the scene (id 1 to 999), present on every member and owned by
    // the master client. It lives until unregistered, across rooms.
    Status registerSceneView(ViewId view);
    void unregisterSceneView(ViewId view);
    // Only registered methods can be called or received on a view.
    Status registerRpc(ViewId view, std::string method, RpcSignature signature);
    // Sends to every other member, reliable and in order, and runs it here inside the call.
    Status rpc(ViewId view, std::string_view method, std::vector<Value> args = {});
    bool isMine(ViewId view) const;
    ActorNumber ownerOf(ViewId view) const;
    bool knowsView(ViewId view) const;

    // --- Services of the server ---
    // Calls one of the server's services, in the lobby or in a room; `done` gets its answer
    // (see ServiceDone). At most kMaxPendingRequests calls wait at once (Busy beyond).
    static constexpr std::size_t kMaxPendingRequests = 16;
    Status request(std::string_view service, std::vector<Value> args, ServiceDone done);

    // --- Streams ---
    void setSerialisationRate(double perSecond);
    // In a room that streams on a phase, RPCs wait for the next serialisation tick to leave
    // with the records (at most one interval) instead of in a packet of their own; off by
    // default: the server already relays them on the room's tick.
    void setRpcsOnTick(bool onTick);
    // An unchanged record is still sent at least this often, so a lost one heals.
    void setKeyframeInterval(Duration interval);

    // --- Dispatch ---
    // While paused, incoming messages are held in order, not lost.
    void setMessageQueueRunning(bool running);
    bool isMessageQueueRunning() const;
    void setAutomaticallySyncScene(bool sync);
    bool automaticallySyncScene() const;
    // The master announces a scene load to members that synchronise scenes; false if not
    // published (not master, not synchronising or not in a room).
    bool publishSceneLoad(const std::string& scene);

    // Handles what arrived, runs due serialisation ticks and sends what is queued.
    void service();

    TrafficStats traffic() const;

    class Core;

  private:
    std::unique_ptr<Core> core_;
};

}  // namespace net
