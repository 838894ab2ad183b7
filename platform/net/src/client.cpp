/*
 * Runs one client's link to a server as a state machine over phase_, with Client as a thin shell
 * around Core. Each service call polls the transport, which fills incoming_; dispatchIncoming
 * hands each entry to the handler for its kind, serialise writes records of owned views, and
 * flushOutgoing sends the outbox. generation_ rises as links open and end, so that a late LinkDown
 * or an unanswered request can be tied to its own link. When a link times out in a room, the room
 * is kept while tryReconnect tries to take the seat back.
 */
#include "net/client.hpp"

#include <cassert>
#include <cmath>
#include <deque>
#include <map>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "line_limiter.hpp"
#include "net/packet_codec.hpp"
#include "net/room_code.hpp"
#include "net/untrusted_text.hpp"
#include "outbox.hpp"
#include "seat_ticket.hpp"
#include "view_registry.hpp"

namespace net {

namespace {

// The order carries meaning: setNickname and request compare with Lobby, and isConnected with
// Hello, so a new phase has to go on the right side of both. A reconnect begins without leaving
// InRoom.
enum class Phase : std::uint8_t {
    Disconnected,
    Connecting,
    Hello,
    Lobby,
    Joining,
    InRoom,
    Leaving
};

// The link went down; `generation` tells an old connection's end from the current one's.
struct LinkDown {
    DisconnectCause cause;
    std::uint64_t generation;
};

using Incoming = std::variant<Message, LinkDown>;

// Number of entries in incoming_ from which on stream records are dropped. Other messages are
// queued beyond it, since losing a spawn or a departure would leave the room's state wrong, while
// a later record makes up for a lost one.
constexpr std::size_t kMaxHeld = 20'000;
constexpr std::size_t kPacketBudget = 1200;
// Records after a change of values that carry them again in full.
constexpr int kChangedValueRepeats = 2;
// Warnings about what the client dropped: a burst of ten, then one a second, the rest counted.
constexpr double kDropLinesPerSecond = 1.0;
constexpr double kDropLineBurst = 10.0;
// Between attempts to reach the server again after a connection dropped mid-room.
constexpr Duration kReconnectPause = std::chrono::milliseconds(250);

// Without a default case a compiler can warn about an enumerator that is not handled; the return
// after the switch serves a value outside the enumerators.
DisconnectCause causeOf(LinkLoss loss) {
    switch (loss) {
        case LinkLoss::Closed:
            return DisconnectCause::DisconnectByClient;
        case LinkLoss::ClosedByPeer:
            return DisconnectCause::DisconnectByServer;
        case LinkLoss::Timeout:
            return DisconnectCause::Timeout;
        case LinkLoss::ConnectFailed:
            return DisconnectCause::ConnectFailed;
    }
    return DisconnectCause::DisconnectByServer;
}

// Failures with no cause of their own become Refused; the server's text for them is in the log
// line of onRefused.
DisconnectCause causeOf(msg::Failure failure) {
    switch (failure) {
        case msg::Failure::ServerFull:
            return DisconnectCause::ServerFull;
        case msg::Failure::ProtocolMismatch:
            return DisconnectCause::ProtocolMismatch;
        default:
            return DisconnectCause::Refused;
    }
}

TrafficStats operator+(TrafficStats a, const TrafficStats& b) {
    a.packetsSent += b.packetsSent;
    a.packetsReceived += b.packetsReceived;
    a.payloadBytesSent += b.payloadBytesSent;
    a.payloadBytesReceived += b.payloadBytesReceived;
    a.wireBytesSent += b.wireBytesSent;
    a.wireBytesReceived += b.wireBytesReceived;
    a.datagramsSent += b.datagramsSent;
    a.datagramsReceived += b.datagramsReceived;
    return a;
}

// Whether values will pass the decoder's limits on the other side.
bool withinLimits(std::span<const Value> values, const ValueLimits& limits) {
    // A count, string or array exactly at its limit passes.
    if (values.size() > limits.maxValues) return false;
    for (const Value& v : values) {
        if (const auto* s = std::get_if<std::string>(&v); s && s->size() > limits.maxStringLength)
            return false;
        if (const auto* a = std::get_if<std::vector<std::int32_t>>(&v);
            a && a->size() > limits.maxArrayLength) {
            return false;
        }
    }
    return true;
}

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The receiving decoder refuses NaN and infinities, and with them the whole packet the value
// travels in; so they are stopped before they are queued.
bool finite(std::span<const Value> values) {
    // Only the types that hold floating-point numbers need a look.
    for (const Value& v : values) {
        if (const auto* f = std::get_if<float>(&v); f && !std::isfinite(*f)) return false;
        if (const auto* p = std::get_if<glm::vec3>(&v); p && !finite(*p)) return false;
        if (const auto* q = std::get_if<glm::quat>(&v); q && !finite(*q)) return false;
    }
    return true;
}

// Turns a dependency's pointer into a reference, so that no later use has to check it for null.
// The check is an assert and goes where asserts are compiled out, which would leave `what` unused
// without the cast.
template <class T>
T& required(T* p, const char* what) {
    assert(p != nullptr && what);
    (void)what;
    return *p;
}

}  // namespace

// Holds the client's state and is itself the transport's handler. What arrives during poll is
// queued, and listeners are notified only from inside dispatchIncoming, so a listener never runs
// within the transport's poll and may call back into the client. The object handler is also called
// directly, from calls such as spawn and destroy.
class Client::Core final : public ClientTransportHandler {
  public:
    explicit Core(ClientDependencies deps)
        : log_(std::move(deps.logger)),
          clock_(required(deps.clock, "the client needs a clock")),
          connector_(required(deps.connector, "the client needs a connector")),
          dropLines_(kDropLinesPerSecond, kDropLineBurst, clock_.now()) {
        assert(log_ && "the client needs a logger");
    }

    // Closes an open link without telling anyone: no LinkDown is queued, and nothing will dispatch
    // again.
    ~Core() override {
        if (transport_) releaseTransport();
    }

    // --- Connection --------------------------------------------------------------------------

    Status connect(const ClientSettings& settings) {
        // A client that is still connecting or is reconnecting counts as connected here, as its
        // phase is not Disconnected.
        if (phase_ != Phase::Disconnected) return Status::AlreadyConnected;
        // Opened before any member changes, so a failure leaves the client as it was, settings
        // included.
        auto transport = connector_.open(settings.serverAddress);
        if (!transport) {
            log_->error("cannot connect to '{}': {}", settings.serverAddress,
                        statusName(transport.status()));
            return transport.status();
        }
        settings_ = settings;
        transport_ = std::move(*transport);
        // Sets this link apart from those before it. A LinkDown still waiting from an earlier
        // disconnect carries a lower number, so listeners hear of it but onLinkDown leaves this
        // link up.
        ++generation_;
        phase_ = Phase::Connecting;
        log_->info("connecting to '{}' as '{}' ({} {})",
                   settings.serverAddress.empty() ? "the local server" : settings.serverAddress,
                   nickname_, settings.appId, settings.gameVersion);
        // Ok means that the attempt has begun; how it ends reaches the listeners from a later
        // service.
        return Status::Ok;
    }

    // The room is torn down before this returns, while onDisconnected is left to a dispatch. A
    // second call finds the phase at Disconnected and queues no second event.
    void disconnect() {
        if (phase_ == Phase::Disconnected) return;
        flushOutgoing();
        releaseTransport();
        endLink(DisconnectCause::DisconnectByClient);
    }

    // --- Matchmaking -------------------------------------------------------------------------

    Status lobbyCheck() const {
        // Each join starts with this check. Joining and Leaving give Busy because an answer is
        // still on its way, and a second join could otherwise take the answer meant for the first.
        switch (phase_) {
            case Phase::Lobby:
                return Status::Ok;
            case Phase::InRoom:
                return Status::AlreadyInRoom;
            case Phase::Joining:
            case Phase::Leaving:
                return Status::Busy;
            default:
                return Status::NotConnected;
        }
    }

    // As in the other joins, the phase moves on before the answer is there, which shuts out
    // further joins until RoomJoined, JoinFailed or the end of the link. operation_ remembers what
    // was asked for, in case a redirect makes another server answer.
    Status joinRandomRoom() {
        if (const Status s = lobbyCheck(); s != Status::Ok) return s;
        phase_ = Phase::Joining;
        operation_ = msg::Operation::JoinRandom;
        queue(Channel::Reliable, msg::JoinRandom{});
        return Status::Ok;
    }

    Status createRoom(std::string name, const RoomOptions& options) {
        if (const Status s = lobbyCheck(); s != Status::Ok) return s;
        phase_ = Phase::Joining;
        operation_ = msg::Operation::CreateRoom;
        queue(Channel::Reliable,
              msg::CreateRoom{std::move(name), options.maxPlayers, options.open, options.visible});
        return Status::Ok;
    }

    Status joinRandomOrCreateRoom(const RoomOptions& options) {
        if (const Status s = lobbyCheck(); s != Status::Ok) return s;
        phase_ = Phase::Joining;
        operation_ = msg::Operation::JoinRandomOrCreate;
        queue(Channel::Reliable,
              msg::JoinRandomOrCreate{options.maxPlayers, options.open, options.visible});
        return Status::Ok;
    }

    Status createPrivateRoom(std::uint8_t maxPlayers) {
        if (const Status s = lobbyCheck(); s != Status::Ok) return s;
        phase_ = Phase::Joining;
        operation_ = msg::Operation::CreatePrivateRoom;
        queue(Channel::Reliable, msg::CreatePrivateRoom{maxPlayers});
        return Status::Ok;
    }

    // A code that cannot be one is not sent: it would only use up a try.
    Status joinRoomByCode(std::string_view typed) {
        if (const Status s = lobbyCheck(); s != Status::Ok) return s;
        // Checked before the phase moves, so a mistyped code leaves the client in the lobby, free
        // to try again.
        std::optional<std::string> code = room_code::normalise(typed);
        if (!code) return Status::BadValue;
        phase_ = Phase::Joining;
        operation_ = msg::Operation::JoinRoomByCode;
        queue(Channel::Reliable, msg::JoinRoomByCode{std::move(*code)});
        return Status::Ok;
    }

    // The phase changes first, so a handler called while clearRoom destroys the objects already
    // finds the client outside the room and its spawn or rpc is refused. onLeftRoom waits for the
    // server's RoomLeft.
    Status leaveRoom() {
        if (phase_ != Phase::InRoom) return Status::NotInRoom;
        phase_ = Phase::Leaving;
        queue(Channel::Reliable, msg::LeaveRoom{});
        clearRoom();
        return Status::Ok;
    }

    // The server refuses a nickname that is not clean UTF-8 or too long, so it is mended here
    // whatever it came from (the command line, the settings store).
    void setNickname(std::string nickname) {
        std::string clean = cleanName(nickname, msg::kMaxNicknameLength);
        // A faulty text takes this branch even if the name was cut as well; the other one is for
        // length alone.
        if (!textFault(nickname).empty()) {
            log_->warn("nickname '{}' mended to '{}': UTF-8 without control characters only",
                       escaped(nickname), clean);
        } else if (clean != nickname) {
            log_->warn("nickname cut to {} bytes: '{}'", msg::kMaxNicknameLength, clean);
        }
        nickname_ = std::move(clean);
        if (phase_ >= Phase::Lobby) queue(Channel::Reliable, msg::SetNickname{nickname_});
        // The client's own entry changes without waiting for the server. Outside a room players_
        // is empty and nothing is found.
        if (auto it = players_.find(actor_); it != players_.end()) it->second = nickname_;
    }

    // --- Room ---------------------------------------------------------------------------------

    bool inRoom() const { return phase_ == Phase::InRoom; }
    // As the server names it: a member that comes back after a dropped connection does not
    // take the role back, so it is not always the lowest actor number.
    ActorNumber master() const { return master_; }
    bool isMaster() const { return inRoom() && master() == actor_; }

    // An actor that is not in the room gives a Player with an empty nickname, not a failure.
    Player player(ActorNumber actor) const {
        auto it = players_.find(actor);
        return Player{actor, it == players_.end() ? std::string() : it->second, actor == actor_};
    }

    // In order of actor number, as the map keeps them; empty outside a room.
    std::vector<Player> players() const {
        std::vector<Player> list;
        for (const auto& [actor, name] : players_) list.push_back(player(actor));
        return list;
    }

    Status setRoomFlags(bool open, bool visible) {
        if (!inRoom()) return Status::NotInRoom;
        if (!isMaster()) return Status::NotMasterClient;
        // Changed here before the server has the message, so room() shows the new flags at once. A
        // RoomFlags from the server overwrites both.
        room_.open = open;
        room_.visible = visible;
        queue(Channel::Reliable, msg::RoomFlags{open, visible});
        return Status::Ok;
    }

    // --- Objects ------------------------------------------------------------------------------

    Result<NetworkObject> spawn(const SpawnRequest& request) {
        // Nothing is added to the registry or queued until the checks have passed, so a refused
        // spawn reaches neither the other members nor the object handler.
        if (!inRoom()) return Status::NotInRoom;
        if (request.roomObject && !isMaster()) return Status::NotMasterClient;
        // One status covers sizes out of range at either end: no views at all or an empty template
        // name give TooLarge too.
        if (request.viewCount < 1 ||
            request.viewCount > static_cast<int>(limits_.maxViewsPerSpawn) ||
            request.templateName.empty() || request.templateName.size() > limits_.maxNameLength ||
            !withinLimits(request.data, limits_.values)) {
            return Status::TooLarge;
        }
        if (!finite(request.position) || !finite(request.rotation) || !finite(request.data)) {
            log_->error("spawn of '{}' refused: a number in it is not finite",
                        request.templateName);
            return Status::BadValue;
        }
        // The last member is true here and false in onSpawn, which tells an object made by this
        // client from one that arrived.
        NetworkObject object{actor_,
                             request.templateName,
                             request.position,
                             request.rotation,
                             views_.allocate(actor_, request.viewCount),
                             request.roomObject,
                             request.data,
                             true};
        // An empty list means that allocate had no ids to give.
        if (object.views.empty()) return Status::LimitExceeded;
        if (!encodeFitting(msg::Spawn{actor_, object.templateName, object.position, object.rotation,
                                      object.views, object.roomObject, object.data})) {
            return Status::TooLarge;
        }
        // Registered before the handler is called, so that the handler can find the views,
        // register RPCs on them or destroy the object. The message is also appended before that
        // call, as anything the handler sends overwrites scratch_.
        views_.addObject(object);
        append(Channel::Reliable, scratch_);
        if (handler_) handler_->onSpawned(object);
        return object;
    }

    Status destroy(ViewId view) {
        if (!inRoom()) return Status::NotInRoom;
        // Any view of the object will do; from here on the object goes by its first view, the
        // root.
        const ObjectEntry* entry = views_.objectOfView(view);
        if (entry == nullptr) return Status::UnknownView;
        // The right goes by who created the object, not by who owns the view; the master may
        // destroy any.
        if (entry->creator != actor_ && !isMaster()) return Status::NotOwner;
        // Read out first, because `entry` points into the registry and destroyLocally removes the
        // object from it.
        const ViewId root = entry->views.front();
        queue(Channel::Reliable, msg::Destroy{root});
        destroyLocally(root);
        return Status::Ok;
    }

    Status destroyAll() {
        if (!inRoom()) return Status::NotInRoom;
        if (!isMaster()) {
            log_->error(
                "destroy all refused: only the master client may destroy every networked object");
            return Status::NotMasterClient;
        }
        queue(Channel::Reliable, msg::DestroyAll{});
        // The master's own copies go now, without waiting for the server.
        destroyAllLocally();
        return Status::Ok;
    }

    Status registerSceneView(ViewId view) {
        // No phase is asked for, so scene views can be registered before a room is joined.
        if (!isSceneView(view)) return Status::BadViewId;
        if (!views_.addSceneView(view)) return Status::ViewInUse;
        return Status::Ok;
    }

    Status registerRpc(ViewId view, std::string method, RpcSignature signature) {
        ViewEntry* entry = views_.view(view);
        if (entry == nullptr) return Status::UnknownView;
        if (method.empty() || method.size() > limits_.maxNameLength) return Status::TooLarge;
        // Registering a method again replaces its signature.
        entry->rpcs[std::move(method)] = std::move(signature);
        return Status::Ok;
    }

    // Checks the call against the signature registered on this side, so a wrong call fails at the
    // caller with a log line instead of being dropped by the receivers. A call that fails any
    // check is neither sent nor run here.
    Status rpc(ViewId view, std::string_view method, std::vector<Value> args) {
        if (!inRoom()) return Status::NotInRoom;
        const ViewEntry* entry = views_.view(view);
        if (entry == nullptr) {
            log_->error("rpc '{}' on unknown view {}", method, view);
            return Status::UnknownView;
        }
        auto registered = entry->rpcs.find(method);
        if (registered == entry->rpcs.end()) {
            log_->error("rpc '{}' is not registered on view {}", method, view);
            return Status::NotRegistered;
        }
        // Position 0 is a mismatch in the first argument, hence the test for zero and above.
        if (const int bad = firstMismatch(args, registered->second); bad >= 0) {
            log_->error("rpc '{}' on view {}: {}", method, view,
                        describeMismatch(args, registered->second, bad));
            return Status::WrongArguments;
        }
        if (!withinLimits(args, limits_.values)) return Status::TooLarge;
        if (!finite(args)) {
            log_->error("rpc '{}' on view {} refused: an argument is not finite", method, view);
            return Status::BadValue;
        }
        // The arguments are moved into the message, and the local call further down reads them
        // from there.
        msg::Rpc message{actor_, view, std::string(method), std::move(args)};
        if (!encodeFitting(message)) return Status::TooLarge;
        appendRpc(scratch_);
        // Runs inside this call, while the message is only queued: the caller's own handler sees
        // the RPC before the server does.
        if (handler_) handler_->onRpc(RpcCall{view, message.method, message.args, actor_, true});
        return Status::Ok;
    }

    // Outside a room nothing is owned, so isMine is false and ownerOf gives kNoActor. master() is
    // passed along because some views belong to whoever is master at the moment.
    bool isMine(ViewId view) const { return inRoom() && views_.ownerOf(view, master()) == actor_; }
    ActorNumber ownerOf(ViewId view) const {
        return inRoom() ? views_.ownerOf(view, master()) : kNoActor;
    }

    // --- Services ----------------------------------------------------------------------------

    Status request(std::string_view service, std::vector<Value> args, ServiceDone done) {
        // Requests are allowed from the lobby on, and so also in a room or during a join.
        if (phase_ < Phase::Lobby) return Status::NotConnected;
        if (pending_.size() >= kMaxPendingRequests) return Status::Busy;
        // Too large and not finite both give BadValue here, where rpc tells them apart.
        if (!withinLimits(args, limits_.values) || !finite(args)) return Status::BadValue;
        // Ties the reply to its entry in pending_. An id taken by a request that then proves too
        // large is skipped.
        const std::uint32_t id = nextRequest_++;
        if (!encodeFitting(msg::ServiceRequest{id, std::string(service), std::move(args)}))
            return Status::TooLarge;
        append(Channel::Reliable, scratch_);
        // Stored with the link's generation, so that failRequestsOf can answer the request if no
        // reply comes before the link ends.
        pending_[id] = {std::move(done), generation_};
        return Status::Ok;
    }

    void onServiceReply(const msg::ServiceReply& m) {
        const auto found = pending_.find(m.id);
        if (found == pending_.end())
            return dropped(fmt::format("a reply to no request ({})", m.id));
        // The entry is taken out before the callback runs. The callback can then make new requests
        // freely, and a second reply with the same id is dropped.
        ServiceDone done = std::move(found->second.done);
        pending_.erase(found);
        if (done) done(ServiceAnswer{m.ok, m.error, m.values});
    }

    // Calls made on a link that is gone get no answer from it.
    void failRequestsOf(std::uint64_t generation) {
        // Collected first and called afterwards: a callback may call request, which changes
        // pending_, and the loop would still be walking it.
        std::vector<ServiceDone> failed;
        for (auto it = pending_.begin(); it != pending_.end();) {
            // Requests up to and including the given generation fail. With 5 passed in, those of
            // links 4 and 5 are answered and one of link 6 stays.
            if (it->second.generation > generation) {
                ++it;
                continue;
            }
            failed.push_back(std::move(it->second.done));
            it = pending_.erase(it);
        }
        for (ServiceDone& done : failed)
            if (done) done(ServiceAnswer::refused("disconnected"));
    }

    // --- Dispatch ----------------------------------------------------------------------------

    void setRunning(bool running) { running_ = running; }

    // False means that nothing was sent, because scene sync is off or this client is not the
    // master of a room. No listener is called on this side.
    bool publishSceneLoad(const std::string& scene) {
        if (!syncScene_ || !isMaster()) return false;
        queue(Channel::Reliable, msg::LoadScene{scene});
        return true;
    }

    // The order counts. A new attempt is opened before the poll, so that its events are seen;
    // messages are handled before serialise, so that records are written for the views owned now;
    // the flush is last and sends what the others queued. Pausing the message queue stops
    // dispatchIncoming alone: polling, streaming and sending go on.
    void service() {
        if (reconnect_.active) tryReconnect();
        if (transport_) transport_->poll(*this);
        dispatchIncoming();
        serialise();
        flushOutgoing();
    }

    // The counts of a link are added to pastTraffic_ when it is let go, so the total carries on
    // across reconnects and redirects.
    TrafficStats traffic() const {
        return transport_ ? pastTraffic_ + transport_->stats() : pastTraffic_;
    }

    // --- Dropped input -------------------------------------------------------------------------

    // What the server sent is checked and dropped with a line; how many lines a server can
    // cause is bounded.
    void dropped(const std::string& what) {
        std::uint64_t held = 0;
        if (dropLines_.admit(clock_.now(), held))
            log_->warn("dropped {}{}", what, heldBackNote(held));
    }

    // Names of other players are shown and logged; a server could send anything.
    static std::string nameFromServer(std::string_view name) {
        return cleanName(name, msg::kMaxNicknameLength);
    }

    // --- Transport events --------------------------------------------------------------------

    void onConnected() override {
        // A link opened to take a seat back skips the Hello phase: phase_ stays as it is, and the
        // Hello travels with the Rejoin.
        if (reconnect_.active) return sendRejoin();
        phase_ = Phase::Hello;
        queue(Channel::Reliable,
              msg::Hello{msg::kProtocolVersion, settings_.appId, settings_.gameVersion, nickname_});
    }

    void onDisconnected(LinkLoss loss) override {
        log_->warn("connection lost: {}", linkLossName(loss));
        // Queued behind the packets already received, so those are handled first. The transport is
        // not released here, because this runs inside its own poll.
        incoming_.push_back(LinkDown{causeOf(loss), generation_});
    }

    void onPacket(Channel channel, std::span<const std::uint8_t> bytes) override {
        // The whole packet is decoded before any of it is queued, so a malformed one has no
        // partial effect.
        const Status status = decodePacket(bytes, limits_, decoded_);
        if (status != Status::Ok) {
            dropped(fmt::format("a malformed packet from the server: {}", statusName(status)));
            return;
        }
        for (DecodedMessage& d : decoded_) {
            const bool stream = std::holds_alternative<msg::Stream>(d.message);
            // Only stream records may come on the channel that can lose packets. The other
            // messages of the packet are still looked at.
            if (channel == Channel::Unreliable && !stream) {
                dropped(fmt::format("{} that came unreliably", messageName(d.message)));
                continue;
            }
            // Told on arrival, not at dispatch, so the ticket keeps up even while the message
            // queue is paused.
            if (channel == Channel::Reliable) ticket_.onReceived(d.message);
            if (stream && incoming_.size() >= kMaxHeld) {
                // Counted instead of logged one by one; dispatchIncoming reports the sum when it
                // runs again.
                ++droppedWhileHeld_;
                continue;
            }
            incoming_.push_back(std::move(d.message));
        }
    }

    // --- State the public API reads -----------------------------------------------------------

    std::shared_ptr<ListenerSet<ClientListener>> listeners_ =
        std::make_shared<ListenerSet<ClientListener>>();
    // Null until set. Without a handler no records are written, and objects are tracked with
    // nobody told of them.
    ObjectHandler* handler_ = nullptr;
    std::string nickname_;
    Phase phase_ = Phase::Disconnected;
    RoomInfo room_;
    std::string joiningCode_;  // of the private room being joined
    std::map<ActorNumber, std::string> players_;
    ActorNumber actor_ = kNoActor;
    ActorNumber master_ = kNoActor;
    ViewRegistry views_;
    bool running_ = true;
    bool syncScene_ = false;
    // After a connection dropped in a room: the room is kept while the client tries to take
    // its seat back, until `deadline`.
    struct Reconnect {
        bool active = false;
        TimePoint deadline{};
        // Attempts begin at least kReconnectPause apart.
        TimePoint nextAttempt{};
        // What listeners are told if the seat is not won back.
        DisconnectCause cause = DisconnectCause::Timeout;
        // Made when the link dropped: the game may leave the room meanwhile.
        msg::Rejoin rejoin{};
    };
    Reconnect reconnect_;
    Duration serialisationInterval_ = std::chrono::milliseconds(100);
    Duration keyframeInterval_ = std::chrono::seconds(1);
    bool rpcsOnTick_ = false;

  private:
    struct Dispatch;

    // Encodes into scratch_, as encodeFitting does, so either one overwrites what the other left
    // there. There is no size check here; spawns, RPCs, service requests and records go through
    // encodeFitting instead.
    void queue(Channel channel, const Message& message) {
        scratch_.clear();
        WireWriter out(scratch_);
        encodeMessage(out, message);
        append(channel, scratch_);
    }

    void append(Channel channel, std::span<const std::uint8_t> message) {
        outbox_.append(channel, message);
        // Everything but RPCs is queued through here, and clearing the flag makes the next flush
        // take waiting RPCs along.
        onlyRpcsQueued_ = false;
    }

    void appendRpc(std::span<const std::uint8_t> message) {
        // The wait is timed from the first RPC put into an empty outbox; later ones join it
        // without restarting the clock. If something else is queued already, the flag stays false
        // and nothing waits.
        if (outbox_.empty()) {
            onlyRpcsQueued_ = true;
            rpcsQueuedAt_ = clock_.now();
        }
        outbox_.append(Channel::Reliable, message);
    }

    // In a room that streams on a phase, RPCs wait for this client's next serialisation tick
    // and leave in one packet with its records, arriving on the room's tick, which the server
    // relays them with; anything else queued takes them along at once.
    bool rpcsWaitForTick() const {
        // Each of these means that RPCs are not to wait, or that this client has no tick for them
        // to wait for.
        if (!onlyRpcsQueued_ || !rpcsOnTick_ || !phasedRoom_ || !inRoom() || handler_ == nullptr)
            return false;
        // Only a client that streams has a tick to ride, and only a tick soon enough.
        const TimePoint now = clock_.now();
        // At an interval of 50 ms, RPCs wait only if a record went out within the last 100 ms, and
        // then for less than 50 ms. At 200 ms, above kLongestRpcWait, none wait.
        return serialisationInterval_ <= kLongestRpcWait &&
               now - lastRecordAt_ <= 2 * serialisationInterval_ &&
               now - rpcsQueuedAt_ < serialisationInterval_;
    }

    // Encodes into scratch_; false, with a log line, if the server would refuse its size.
    bool encodeFitting(const Message& message) {
        // The encoded bytes stay in scratch_ for the caller, who has to append them before
        // anything else is encoded.
        scratch_.clear();
        WireWriter out(scratch_);
        encodeMessage(out, message);
        if (scratch_.size() <= msg::kMaxPacketBytes) return true;
        log_->error("{} of {} bytes not sent: a packet holds at most {}", messageName(message),
                    scratch_.size(), msg::kMaxPacketBytes);
        return false;
    }

    void flushOutgoing() {
        // Between two attempts to reconnect there is no transport, and the outbox is left as it
        // is. When it is held back below, the transport is flushed all the same, because
        // sendRejoin hands its packet straight to it.
        if (!transport_) return;
        // While the seat is not back, what the game sends waits for it.
        if (reconnect_.active || rpcsWaitForTick()) return transport_->flush();
        outbox_.flush([this](Channel c, std::span<const std::uint8_t> bytes) {
            return transport_->send(c, bytes);
        });
        onlyRpcsQueued_ = false;
        transport_->flush();
    }

    void releaseTransport() {
        if (!transport_) return;
        // The counts are read before the transport that keeps them is destroyed.
        pastTraffic_ = pastTraffic_ + transport_->stats();
        transport_->disconnect();
        transport_.reset();
        // What was still queued is thrown away with the link, where dropAttempt keeps it.
        outbox_ = Outbox(kPacketBudget);
        onlyRpcsQueued_ = false;
    }

    // The link is gone: local clean-up at once, the callback at the next dispatch.
    void endLink(DisconnectCause cause) {
        reconnect_ = {};
        ticket_.clear();
        clearRoom();
        phase_ = Phase::Disconnected;
        incoming_.clear();
        // Goes into an emptied queue, so listeners hear nothing more of the old link than its end.
        // It takes the old generation before the number rises, which is how onLinkDown knows that
        // the clean-up is done already.
        incoming_.push_back(LinkDown{cause, generation_});
        ++generation_;
    }

    void dispatchIncoming();

    // Tells three cases apart: an attempt to reconnect failed, and the next may follow; the
    // current link timed out in a room, and a reconnect begins; or the link is over. In the last
    // case it cleans up only after the current link, as endLink has done so for one that ended
    // there.
    void onLinkDown(const LinkDown& down) {
        if (down.generation == generation_ && reconnect_.active) return dropAttempt();
        if (down.generation == generation_ && startsReconnecting(down.cause))
            return failRequestsOf(down.generation);
        if (down.generation == generation_) {
            // The current link failed (rather than an earlier one this client closed).
            releaseTransport();
            clearRoom();
            phase_ = Phase::Disconnected;
            ++generation_;
        }
        log_->info("disconnected: {}", disconnectCauseName(down.cause));
        // Requests are answered before listeners hear of the disconnection.
        failRequestsOf(down.generation);
        listeners_->notify([&](ClientListener& l) { l.onDisconnected(down.cause); });
    }

    // --- Taking the seat back after a dropped connection ------------------------------------

    // Only a link that went silent is worth reaching again: a server that closed it meant it.
    bool startsReconnecting(DisconnectCause cause) {
        // A drop outside a room, or with a ticket that is not usable, ends the link as usual.
        if (cause != DisconnectCause::Timeout || phase_ != Phase::InRoom || !ticket_.usable())
            return false;
        const TimePoint now = clock_.now();
        // With nextAttempt at `now`, the first attempt starts in the next service without a pause.
        reconnect_ =
            Reconnect{true, now + ticket_.window(), now, cause, ticket_.rejoin(room_.name, actor_)};
        // The dead transport has to go, since tryReconnect opens a new one only while there is
        // none.
        dropAttempt();
        log_->warn("connection to room '{}' lost: reconnecting for up to {} ms",
                   escaped(room_.name),
                   std::chrono::duration_cast<std::chrono::milliseconds>(ticket_.window()).count());
        // Phase, players and objects stay as they are meanwhile. The game may go on calling spawn
        // or rpc, and those messages wait in the outbox.
        listeners_->notify([](ClientListener& l) { l.onReconnecting(); });
        return true;
    }

    // Lets a failed attempt go; the outbox keeps what waits for the seat.
    void dropAttempt() {
        if (!transport_) return;
        pastTraffic_ = pastTraffic_ + transport_->stats();
        transport_->disconnect();
        transport_.reset();
        ++generation_;
    }

    // The deadline is checked before anything else, so it also ends an attempt that is still open.
    void tryReconnect() {
        const TimePoint now = clock_.now();
        if (now >= reconnect_.deadline)
            return giveUpSeat("the server did not take it back in time");
        if (transport_ || now < reconnect_.nextAttempt) return;
        // Set before opening, so an open that fails waits out the pause as well. The pause runs
        // from the start of an attempt: after one that took longer than 250 ms the next follows
        // without further delay.
        reconnect_.nextAttempt = now + kReconnectPause;
        auto transport = connector_.open(settings_.serverAddress);
        if (!transport) return;
        transport_ = std::move(*transport);
        ++generation_;
    }

    // Goes past the outbox, which is held back until the seat is regained and may already contain
    // messages for the room. Hello and Rejoin share one packet, in that order.
    void sendRejoin() {
        scratch_.clear();
        WireWriter out(scratch_);
        encodeMessage(out, msg::Hello{msg::kProtocolVersion, settings_.appId, settings_.gameVersion,
                                      nickname_});
        encodeMessage(out, reconnect_.rejoin);
        transport_->send(Channel::Reliable, scratch_);
    }

    void onRejoined(const msg::Rejoined& m) {
        if (!reconnect_.active) return;
        // A refusal is final, even if time is left in the window.
        if (!m.ok) return giveUpSeat(fmt::format("the server refused: {}", escaped(m.message)));
        log_->info("rejoined room '{}' as actor {}", escaped(reconnect_.rejoin.room),
                   reconnect_.rejoin.actor);
        // From here on flushOutgoing sends the outbox again, with what the game queued while the
        // link was down.
        reconnect_ = {};
        // Whatever others last heard of this client's views may be lost: they get them anew.
        for (auto& [id, entry] : views_.views()) entry.resendInFull();
        // Lets the next serialise write records at once, instead of at a tick planned before the
        // drop.
        nextSerialisation_ = clock_.now();
        listeners_->notify([](ClientListener& l) { l.onRejoinedRoom(); });
    }

    // The room is lost after all: the disconnection is reported as it would have been at once.
    void giveUpSeat(const std::string& why) {
        log_->warn("could not take the seat in room '{}' back: {}", escaped(reconnect_.rejoin.room),
                   why);
        // Copied out, because endLink resets reconnect_.
        const DisconnectCause cause = reconnect_.cause;
        releaseTransport();
        endLink(cause);
    }

    void onWelcome() {
        // A Welcome that answers the Hello sent with a Rejoin finds the phase at InRoom and is
        // ignored, so listeners are not told of a lobby the client is not in.
        if (phase_ != Phase::Hello && phase_ != Phase::Lobby) return;
        // After a redirect the client goes straight on to the join, and onConnectedToMaster is not
        // called a second time for it.
        if (redirect_ && phase_ == Phase::Hello) return joinWhereRedirected();
        phase_ = Phase::Lobby;
        listeners_->notify([](ClientListener& l) { l.onConnectedToMaster(); });
    }

    void onRefused(const msg::Refused& m) {
        log_->error("the server refused the connection: {}", escaped(m.message));
        // This ends a reconnect too: endLink resets reconnect_, and listeners get the refusal as
        // the cause instead of the timeout.
        releaseTransport();
        endLink(causeOf(m.code));
    }

    void onJoinFailed(const msg::JoinFailed& m) {
        if (phase_ != Phase::Joining) return;
        // After a redirect this is the lobby of the server the client was sent to.
        phase_ = Phase::Lobby;
        const auto code = static_cast<std::int16_t>(m.code);
        // A refusal where the client was sent answers the request it made first.
        const msg::Operation operation = redirect_ ? operation_ : m.operation;
        // Cleared once it has been read above. Left set, it would make a redirect in the next join
        // look like a second one.
        redirect_.reset();
        if (operation == msg::Operation::JoinRandom) {
            listeners_->notify([&](ClientListener& l) { l.onJoinRandomFailed(code, m.message); });
        } else if (operation == msg::Operation::JoinRoomByCode) {
            const std::string message = cleanName(m.message, limits_.values.maxStringLength);
            listeners_->notify([&](ClientListener& l) { l.onJoinRoomFailed(code, message); });
        } else {
            listeners_->notify([&](ClientListener& l) { l.onCreateRoomFailed(code, m.message); });
        }
    }

    void onRoomJoined(const msg::RoomJoined& m) {
        if (phase_ != Phase::Joining) return;
        phase_ = Phase::InRoom;
        redirect_.reset();
        // The code is taken out of joiningCode_, where onRoomCode put it, so it cannot show up in
        // the next room. It is empty if no code came.
        room_ = RoomInfo{m.name, m.maxPlayers, m.open, m.visible, std::exchange(joiningCode_, {})};
        actor_ = m.actor;
        master_ = m.master;
        players_.clear();
        for (const auto& p : m.players) players_[p.actor] = nameFromServer(p.nickname);
        // The client's own name comes from nickname_, whatever the server listed for it.
        players_[actor_] = nickname_;
        // The first tick is due at once; a StreamPhase that follows moves it onto the room's.
        nextSerialisation_ = clock_.now();
        log_->info("{} room '{}' as actor {} with {} player(s)", m.created ? "created" : "joined",
                   escaped(m.name), m.actor, players_.size());
        if (m.created) listeners_->notify([](ClientListener& l) { l.onCreatedRoom(); });
        if (!inRoom()) return;  // a listener left or disconnected
        listeners_->notify([](ClientListener& l) { l.onJoinedRoom(); });
        // The room is tested again because a listener may have left it just now. The master gets
        // no request to load the scene.
        if (syncScene_ && !m.scene.empty() && inRoom() && !isMaster()) {
            listeners_->notify([&](ClientListener& l) { l.onSceneLoadRequested(m.scene); });
        }
    }

    // The room's tick, given as a delay from now; a delay beyond one interval names the same
    // phase a whole number of intervals later.
    void onStreamPhase(const msg::StreamPhase& m) {
        if (!inRoom()) return;
        const auto delay =
            std::chrono::duration_cast<Duration>(std::chrono::microseconds(m.delayUs));
        // At an interval of 100 ms, a delay of 230 ms puts the next tick 230 % 100 = 30 ms from
        // now, so that no tick in between is missed.
        nextSerialisation_ = clock_.now() + delay % serialisationInterval_;
        // Lets RPCs wait for ticks from now on; before the phase is known there is nothing to line
        // them up with.
        phasedRoom_ = true;
    }

    // The seat is on another server of the fleet: the client moves there by itself and joins
    // with the token, so that what its listeners see is one join.
    void onRedirect(const msg::Redirect& m) {
        if (phase_ != Phase::Joining) return dropped("a redirect outside a join");
        // One hop per join: servers that send a client on and on are not followed.
        if (redirect_) {
            dropped("a second redirect");
            // Ends the join as a refusal would: onJoinFailed reports it for the operation the game
            // asked for, clears redirect_ and returns to the lobby.
            return onJoinFailed(msg::JoinFailed{operation_, msg::Failure::BadRequest,
                                                "sent on by the server it was sent to"});
        }
        log_->info("the room '{}' is on {}: moving there", escaped(m.room), escaped(m.address));
        // Sent before the link closes, because releaseTransport throws away what is still queued.
        flushOutgoing();
        releaseTransport();
        // Nothing more from the old server may be handled once the new link is up.
        incoming_.clear();
        // The old server's answers can no longer arrive. With the current generation as the bound,
        // all requests pending at this point fail.
        failRequestsOf(generation_);
        ++generation_;
        auto transport = connector_.open(m.address);
        if (!transport) {
            log_->error("cannot connect to '{}': {}", escaped(m.address),
                        statusName(transport.status()));
            // The old server has been left already, so there is no lobby to go back to and the
            // client ends up disconnected.
            return endLink(DisconnectCause::ConnectFailed);
        }
        transport_ = std::move(*transport);
        settings_.serverAddress = m.address;  // where a dropped link takes its seat back
        redirect_ = Redirected{m.room, m.token};
        // From here it is an ordinary new link: onConnected sends the Hello, and onWelcome finds
        // redirect_ and joins.
        phase_ = Phase::Connecting;
    }

    void joinWhereRedirected() {
        // operation_ is left alone, so a failure is still reported for the join the game made.
        phase_ = Phase::Joining;
        queue(Channel::Reliable, msg::JoinWithToken{redirect_->room, redirect_->token});
    }

    // Comes just before the RoomJoined of a private room.
    void onRoomCode(const msg::RoomCode& m) {
        if (phase_ != Phase::Joining) return dropped("a room code outside a join");
        // Only the form is checked; the code is kept as the server wrote it.
        if (!room_code::normalise(m.code)) return dropped("a room code of the wrong form");
        joiningCode_ = m.code;
    }

    void onRoomLeft() {
        // Counts only after leaveRoom, which has cleared the room already, so just the phase and
        // the listeners remain.
        if (phase_ != Phase::Leaving) return;
        phase_ = Phase::Lobby;
        listeners_->notify([](ClientListener& l) { l.onLeftRoom(); });
    }

    void onPlayerEntered(const msg::PlayerEntered& m) {
        if (!inRoom()) return;
        players_[m.player.actor] = nameFromServer(m.player.nickname);
        // The newcomer needs every record, changed or not, and in full.
        for (auto& [id, entry] : views_.views()) entry.resendInFull();
        const Player p = player(m.player.actor);
        listeners_->notify([&](ClientListener& l) { l.onPlayerEntered(p); });
    }

    void onPlayerLeft(const msg::PlayerLeft& m) {
        if (!inRoom() || !players_.contains(m.actor)) return;
        // Taken before the entry is erased, so that listeners still get the nickname.
        const Player p = player(m.actor);
        players_.erase(m.actor);
        // The objects go first, so a listener sees the room without them.
        for (const ViewId root : views_.rootsCreatedBy(m.actor, false)) destroyLocally(root);
        listeners_->notify([&](ClientListener& l) { l.onPlayerLeft(p); });
    }

    void onMasterSwitched(const msg::MasterSwitched& m) {
        // A switch to an actor that is not in the room is ignored, and so is one to the present
        // master.
        if (!inRoom() || !players_.contains(m.actor) || m.actor == master_) return;
        master_ = m.actor;
        std::vector<ViewId> followers;
        for (auto& [id, entry] : views_.views()) {
            if (!views_.followsMaster(id)) continue;
            // If this client is the new owner, its next record has to bring the values: the others
            // hold those of the old owner, which a record marked as unchanged could not refer to.
            entry.resendInFull();
            entry.hasReceivedValues = false;  // they came from the old owner
            followers.push_back(id);
        }
        // The handler may remove views as it goes: each one is looked up again.
        for (const ViewId id : followers) {
            if (handler_ && views_.view(id) != nullptr) handler_->onOwnerChanged(id, m.actor);
        }
        const Player p = player(m.actor);
        log_->info("the master client is now actor {}", m.actor);
        listeners_->notify([&](ClientListener& l) { l.onMasterClientSwitched(p); });
    }

    void onSpawn(const msg::Spawn& m) {
        if (!inRoom()) return;
        NetworkObject object{m.creator, m.templateName, m.position, m.rotation,
                             m.views,   m.roomObject,   m.data,     false};
        // If the registry does not take the object, the spawn is dropped whole and the handler
        // never hears of it.
        if (!views_.addObject(object)) {
            dropped(fmt::format("a spawn of '{}': view {} is in use", escaped(m.templateName),
                                object.root()));
            return;
        }
        if (handler_) handler_->onSpawned(object);
    }

    void onDestroy(const msg::Destroy& m) {
        // The id has to be an object's root. One that is gone already, for instance because this
        // client destroyed it first, is passed over.
        if (!inRoom() || views_.object(m.view) == nullptr) return;
        destroyLocally(m.view);
    }

    void onRpc(const msg::Rpc& m) {
        if (!inRoom()) return;
        const ViewEntry* entry = views_.view(m.view);
        if (entry == nullptr) {
            // Logged at debug level only, since an RPC can cross the destruction of its object on
            // the way without anyone being at fault.
            log_->debug("dropped rpc '{}' for view {}, which is gone", escaped(m.method), m.view);
            return;
        }
        auto registered = entry->rpcs.find(m.method);
        if (registered == entry->rpcs.end()) {
            dropped(fmt::format("rpc '{}' on view {}: not registered", escaped(m.method), m.view));
            return;
        }
        // The signature registered on this side decides, so the handler gets only arguments of the
        // types it asked for.
        if (const int bad = firstMismatch(m.args, registered->second); bad >= 0) {
            dropped(fmt::format("rpc '{}' on view {}: {}", escaped(m.method), m.view,
                                describeMismatch(m.args, registered->second, bad)));
            return;
        }
        if (handler_) handler_->onRpc(RpcCall{m.view, m.method, m.args, m.sender, false});
    }

    void onStream(const msg::Stream& m) {
        // Records for own views are ignored, because the owner writes the state. They can come
        // after a switch of master, sent by the old one before it knew.
        if (!inRoom() || !handler_ || isMine(m.view)) return;
        ViewEntry* entry = views_.view(m.view);
        if (entry == nullptr) return;
        // A record without values refers by generation to values received earlier. If those of 5
        // are held and a record for 6 comes, the one that brought 6 was lost, and this one is
        // skipped with its transform.
        if (!m.sameValues) {
            entry->receivedValues = m.values;
            entry->receivedGeneration = m.generation;
            entry->hasReceivedValues = true;
        } else if (!entry->hasReceivedValues || entry->receivedGeneration != m.generation) {
            // The values it refers to were lost on the way; a later record brings them.
            return;
        }
        // A copy: the handler may remove the view while it reads.
        streamValues_ = entry->receivedValues;
        StreamReader reader(streamValues_, m.transform);
        handler_->onStream(m.view, reader);
    }

    void onLoadScene(const msg::LoadScene& m) {
        if (!inRoom() || !syncScene_) return;
        listeners_->notify([&](ClientListener& l) { l.onSceneLoadRequested(m.scene); });
    }

    // A position past the end of the shorter list means that the counts differ: two arguments for
    // a signature of three give position 2 and "2 arguments, expected 3". Otherwise the text
    // counts from one, so position 0 is argument 1.
    static std::string describeMismatch(std::span<const Value> args, const RpcSignature& signature,
                                        int bad) {
        const auto i = static_cast<std::size_t>(bad);
        if (i >= args.size())
            return fmt::format("{} arguments, expected {}", args.size(), signature.size());
        if (i >= signature.size())
            return fmt::format("{} arguments, expected {}", args.size(), signature.size());
        return fmt::format("argument {} is {}, expected {}", i + 1, valueTypeName(typeOf(args[i])),
                           valueTypeName(signature[i]));
    }

    // Handlers may destroy objects from inside callbacks: a root already gone is skipped.
    void destroyLocally(ViewId root) {
        if (views_.object(root) == nullptr) return;
        // Removed before the handler is told, so a handler that destroys the same object again
        // finds nothing and does not call itself in circles.
        views_.removeObject(root);
        if (handler_) handler_->onDestroyed(root);
    }

    void destroyAllLocally() {
        // The list is taken once, as handlers may remove objects during the walk, and gone through
        // from back to front.
        const std::vector<ViewId> roots = views_.objectRoots();
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) destroyLocally(*it);
    }

    void clearRoom() {
        redirect_.reset();
        // Done while players_, actor_ and master_ are still filled in, so that a handler can look
        // them up from onDestroyed.
        destroyAllLocally();
        players_.clear();
        actor_ = kNoActor;
        master_ = kNoActor;
        room_ = RoomInfo{};
        joiningCode_.clear();
        phasedRoom_ = false;
    }

    void serialise() {
        // During a reconnect a record would only wait in the outbox and be out of date when it
        // left.
        if (!inRoom() || handler_ == nullptr || reconnect_.active) return;
        const TimePoint now = clock_.now();
        if (now < nextSerialisation_) return;
        // Ticks missed during a stall are skipped, but the cadence keeps its phase.
        const auto missed = (now - nextSerialisation_) / serialisationInterval_;
        // With a tick due at 100 ms, an interval of 100 ms and the time now 350 ms, missed is 2
        // and the next tick is at 400 ms. Each view is written once, not three times.
        nextSerialisation_ += (missed + 1) * serialisationInterval_;
        onlyRpcsQueued_ = false;  // the tick: what waited for it leaves now
        // A snapshot: the handler may destroy objects while it writes their records.
        owned_.clear();
        for (const auto& [view, entry] : views_.views()) {
            if (views_.ownerOf(view, master()) == actor_) owned_.push_back(view);
        }
        for (const ViewId view : owned_) {
            record_.clear();
            handler_->writeStream(view, record_);
            // Looked up only now, because writeStream may have removed the view or left the room,
            // and a pointer taken before the call could dangle.
            ViewEntry* entry = views_.view(view);
            if (entry == nullptr || record_.empty() || !inRoom()) continue;
            // Skips just this view. Sent on, such a record would make the receiver refuse the
            // whole packet, along with the records of other views in it.
            if (!withinLimits(record_.values(), limits_.values)) {
                log_->error("record of view {} exceeds the value limits; not sent", view);
                continue;
            }
            const auto& transform = record_.transform();
            if (!finite(record_.values()) ||
                (transform && (!finite(transform->position) || !finite(transform->rotation)))) {
                log_->error("record of view {} holds a number that is not finite; not sent", view);
                continue;
            }
            sendRecord(view, *entry, now);
        }
    }

    // Sends the record in record_, unless nothing changed since the last one and no keyframe
    // is due. Values that stayed the same are left out, except in keyframes and in the few
    // records after a change, so that one lost record does not leave them stale.
    void sendRecord(ViewId view, ViewEntry& entry, TimePoint now) {
        // Encoded first with generation and sameValues at their defaults, so that the bytes depend
        // on the content alone and can be compared with lastSent. The form that is sent is encoded
        // again at the end.
        msg::Stream stream{view, record_.transform(), record_.values()};
        if (!encodeFitting(stream)) return;
        const bool keyframeDue = now - entry.lastSentAt >= keyframeInterval_;
        // With repeats left, even an unchanged record goes out.
        if (scratch_ == entry.lastSent && !keyframeDue && entry.repeatsLeft == 0) return;
        entry.lastSent = scratch_;
        entry.lastSentAt = now;

        valuesScratch_.clear();
        WireWriter values(valuesScratch_);
        writeValues(values, record_.values());
        // Values are compared apart from the transform, so an object that only moves sends its
        // transform without repeating them.
        if (valuesScratch_ != entry.sentValues) {
            entry.sentValues = valuesScratch_;
            // The generation has four bits, so 15 is followed by 0.
            entry.generation = static_cast<std::uint8_t>((entry.generation + 1) & 0xF);
            // One more than the repeats, because the record that brings the change is counted as
            // well: 3 here, then 2, 1 and 0 after three records in full.
            entry.repeatsLeft = kChangedValueRepeats + 1;
        }
        // Values have a clock of their own. An object that moves at every tick keeps lastSentAt
        // fresh, and by that clock its values would not be sent again.
        const bool inFull = entry.repeatsLeft > 0 || now - entry.valuesSentAt >= keyframeInterval_;
        stream.generation = entry.generation;
        stream.sameValues = !inFull;
        if (inFull) {
            entry.valuesSentAt = now;
            if (entry.repeatsLeft > 0) --entry.repeatsLeft;
        }
        scratch_.clear();
        WireWriter out(scratch_);
        encodeMessage(out, stream);
        append(Channel::Unreliable, scratch_);
        // Shows rpcsWaitForTick that this client really streams.
        lastRecordAt_ = now;
    }

    std::shared_ptr<spdlog::logger> log_;
    const Clock& clock_;
    Connector& connector_;
    // Built from clock_, and so has to be declared after it.
    LineLimiter dropLines_;
    PacketLimits limits_;
    // Kept for later links: tryReconnect opens the address again, and each Hello takes the app id
    // and the game version from here.
    ClientSettings settings_;
    std::unique_ptr<ClientTransport> transport_;
    std::uint64_t generation_ = 0;
    struct PendingRequest {
        ServiceDone done;
        std::uint64_t generation = 0;  // of the link it went out on
    };
    std::map<std::uint32_t, PendingRequest> pending_;
    std::uint32_t nextRequest_ = 1;
    TrafficStats pastTraffic_;
    Outbox outbox_{kPacketBudget};
    bool onlyRpcsQueued_ = false;  // the outbox holds RPCs and nothing else
    TimePoint rpcsQueuedAt_{};
    bool phasedRoom_ = false;  // the server told the room's phase
    TimePoint lastRecordAt_{};
    static constexpr Duration kLongestRpcWait = std::chrono::milliseconds(150);
    SeatTicket ticket_;
    std::deque<Incoming> incoming_;
    std::size_t droppedWhileHeld_ = 0;
    // This and the buffers below are members so that their memory is used again from call to call.
    std::vector<DecodedMessage> decoded_;
    std::vector<std::uint8_t> scratch_;
    StreamWriter record_;
    std::vector<ViewId> owned_;
    std::vector<std::uint8_t> valuesScratch_;
    std::vector<Value> streamValues_;
    TimePoint nextSerialisation_{};
    msg::Operation operation_ = msg::Operation::JoinRandom;  // the last join asked for
    struct Redirected {
        std::string room;
        std::string token;
    };
    std::optional<Redirected> redirect_;
};

// std::visit picks the overload by message type. A kind with none of its own falls to the template
// at the end and is dropped with a log line, so a new message from the server needs an overload
// here to have any effect.
struct Client::Core::Dispatch {
    Core& core;

    void operator()(const msg::Welcome&) const { core.onWelcome(); }
    void operator()(const msg::Refused& m) const { core.onRefused(m); }
    void operator()(const msg::JoinFailed& m) const { core.onJoinFailed(m); }
    void operator()(const msg::RoomJoined& m) const { core.onRoomJoined(m); }
    void operator()(const msg::RoomLeft&) const { core.onRoomLeft(); }
    void operator()(const msg::PlayerEntered& m) const { core.onPlayerEntered(m); }
    void operator()(const msg::PlayerLeft& m) const { core.onPlayerLeft(m); }
    void operator()(const msg::MasterSwitched& m) const { core.onMasterSwitched(m); }
    void operator()(const msg::PlayerRenamed& m) const {
        // An actor that is not listed is passed over, so a late rename brings nobody back.
        if (auto it = core.players_.find(m.player.actor); it != core.players_.end())
            it->second = nameFromServer(m.player.nickname);
    }
    void operator()(const msg::RoomFlags& m) const {
        core.room_.open = m.open;
        core.room_.visible = m.visible;
    }
    void operator()(const msg::Spawn& m) const { core.onSpawn(m); }
    void operator()(const msg::Destroy& m) const { core.onDestroy(m); }
    void operator()(const msg::DestroyAll&) const {
        if (core.inRoom()) core.destroyAllLocally();
    }
    void operator()(const msg::Rpc& m) const { core.onRpc(m); }
    void operator()(const msg::Stream& m) const { core.onStream(m); }
    void operator()(const msg::LoadScene& m) const { core.onLoadScene(m); }
    void operator()(const msg::ServiceReply& m) const { core.onServiceReply(m); }
    void operator()(const msg::StreamPhase& m) const { core.onStreamPhase(m); }
    void operator()(const msg::SeatSecret&) const {}  // kept as it arrived
    void operator()(const msg::Rejoined& m) const { core.onRejoined(m); }
    void operator()(const msg::Redirect& m) const { core.onRedirect(m); }
    void operator()(const msg::RoomCode& m) const { core.onRoomCode(m); }
    template <class ClientToServer>
    void operator()(const ClientToServer& m) const {
        core.dropped(fmt::format("{} from the server", messageName(Message(m))));
    }
};

void Client::Core::dispatchIncoming() {
    // running_ is read again before each entry, so a listener that pauses the queue stops it at
    // once and the rest waits for a later service.
    while (running_ && !incoming_.empty()) {
        // Moved out before it is handled, because a handler may clear incoming_, as endLink and
        // onRedirect do, or add to it.
        Incoming next = std::move(incoming_.front());
        incoming_.pop_front();
        if (auto* down = std::get_if<LinkDown>(&next)) {
            onLinkDown(*down);
        } else {
            std::visit(Dispatch{*this}, std::get<Message>(next));
        }
    }
    if (running_ && droppedWhileHeld_ > 0) {
        log_->warn("{} stream records dropped while messages were held", droppedWhileHeld_);
        droppedWhileHeld_ = 0;
    }
}

// --- Client ---------------------------------------------------------------------------------

Client::Client(ClientDependencies deps) : core_(std::make_unique<Core>(std::move(deps))) {}
// Defined here, where Core is a complete type, as unique_ptr needs it to be for deletion.
Client::~Client() = default;

// The set is held by a shared_ptr, which lets a Subscription that outlives the client notice that
// and do nothing.
Subscription Client::addListener(ClientListener& listener) {
    return core_->listeners_->add(listener);
}
void Client::setObjectHandler(ObjectHandler* handler) {
    core_->handler_ = handler;
}

Status Client::connect(const ClientSettings& settings) {
    return core_->connect(settings);
}
void Client::disconnect() {
    core_->disconnect();
}
// Stays true during a reconnect in a room, since the phase does not leave InRoom for it;
// isReconnecting tells the two apart.
bool Client::isConnected() const {
    return core_->phase_ >= Phase::Hello;
}
bool Client::isInLobby() const {
    return core_->phase_ == Phase::Lobby;
}
bool Client::isInRoom() const {
    return core_->inRoom();
}
bool Client::isReconnecting() const {
    return core_->reconnect_.active;
}
void Client::setNickname(std::string nickname) {
    core_->setNickname(std::move(nickname));
}
const std::string& Client::nickname() const {
    return core_->nickname_;
}

Status Client::joinRandomRoom() {
    return core_->joinRandomRoom();
}
Status Client::createRoom(std::string name, const RoomOptions& options) {
    return core_->createRoom(std::move(name), options);
}
Status Client::joinRandomOrCreateRoom(const RoomOptions& options) {
    return core_->joinRandomOrCreateRoom(options);
}
Status Client::createPrivateRoom(std::uint8_t maxPlayers) {
    return core_->createPrivateRoom(maxPlayers);
}
Status Client::joinRoomByCode(std::string_view code) {
    return core_->joinRoomByCode(code);
}
Status Client::leaveRoom() {
    return core_->leaveRoom();
}

// A copy, which later changes to the room do not reach.
std::optional<RoomInfo> Client::room() const {
    if (!core_->inRoom()) return std::nullopt;
    return core_->room_;
}
// Counts the local player too, and is zero outside a room.
std::size_t Client::playerCount() const {
    return core_->players_.size();
}
std::vector<Player> Client::players() const {
    return core_->players();
}
ActorNumber Client::localActor() const {
    return core_->actor_;
}
bool Client::isMasterClient() const {
    return core_->isMaster();
}
ActorNumber Client::masterActor() const {
    return core_->inRoom() ? core_->master() : kNoActor;
}
// The two flags travel together, so the other one is sent with its present value.
Status Client::setRoomOpen(bool open) {
    return core_->setRoomFlags(open, core_->room_.visible);
}
Status Client::setRoomVisible(bool visible) {
    return core_->setRoomFlags(core_->room_.open, visible);
}

Result<NetworkObject> Client::spawn(const SpawnRequest& request) {
    return core_->spawn(request);
}
Status Client::destroy(ViewId view) {
    return core_->destroy(view);
}
Status Client::destroyAll() {
    return core_->destroyAll();
}
Status Client::registerSceneView(ViewId view) {
    return core_->registerSceneView(view);
}
void Client::unregisterSceneView(ViewId view) {
    core_->views_.removeSceneView(view);
}
Status Client::registerRpc(ViewId view, std::string method, RpcSignature signature) {
    return core_->registerRpc(view, std::move(method), std::move(signature));
}
Status Client::rpc(ViewId view, std::string_view method, std::vector<Value> args) {
    return core_->rpc(view, method, std::move(args));
}
// The callback is called from a later service, with the reply or with a refusal that says
// "disconnected". If this returns anything but Ok, it is not called at all.
Status Client::request(std::string_view service, std::vector<Value> args, ServiceDone done) {
    return core_->request(service, std::move(args), std::move(done));
}
bool Client::isMine(ViewId view) const {
    return core_->isMine(view);
}
ActorNumber Client::ownerOf(ViewId view) const {
    return core_->ownerOf(view);
}
bool Client::knowsView(ViewId view) const {
    return core_->views_.view(view) != nullptr;
}

// A rate of 20 gives an interval of 50 ms. The tick already planned keeps its time; the new
// interval counts from there.
void Client::setSerialisationRate(double perSecond) {
    assert(perSecond > 0);
    core_->serialisationInterval_ =
        std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / perSecond));
}
void Client::setRpcsOnTick(bool onTick) {
    core_->rpcsOnTick_ = onTick;
}
// Bounds how long a receiver can be left with old values after losing a change and its repeats, at
// the price of more traffic when it is short.
void Client::setKeyframeInterval(Duration interval) {
    core_->keyframeInterval_ = interval;
}

// While paused, messages pile up in incoming_ and are handled in order of arrival once it runs
// again.
void Client::setMessageQueueRunning(bool running) {
    core_->setRunning(running);
}
bool Client::isMessageQueueRunning() const {
    return core_->running_;
}
void Client::setAutomaticallySyncScene(bool sync) {
    core_->syncScene_ = sync;
}
bool Client::automaticallySyncScene() const {
    return core_->syncScene_;
}
bool Client::publishSceneLoad(const std::string& scene) {
    return core_->publishSceneLoad(scene);
}

void Client::service() {
    core_->service();
}
TrafficStats Client::traffic() const {
    return core_->traffic();
}

// The names are those of the enumerators; a value outside them gives "Unknown".
std::string_view disconnectCauseName(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::DisconnectByClient:
            return "DisconnectByClient";
        case DisconnectCause::DisconnectByServer:
            return "DisconnectByServer";
        case DisconnectCause::Timeout:
            return "Timeout";
        case DisconnectCause::ConnectFailed:
            return "ConnectFailed";
        case DisconnectCause::ServerFull:
            return "ServerFull";
        case DisconnectCause::ProtocolMismatch:
            return "ProtocolMismatch";
        case DisconnectCause::Refused:
            return "Refused";
    }
    return "Unknown";
}

}  // namespace net
