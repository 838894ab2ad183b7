/*
 * Runs the game server: peers say hello, gather in rooms, and have their spawns, RPCs and streams
 * checked and relayed to the other members. Core::step is one turn: polling the transport brings
 * connections and packets in, expired seats and silent peers are dropped, and the outboxes are
 * flushed near the end. A packet passes size, rate and decoding checks before dispatch hands its
 * messages to their handlers. Handlers that change a Room do so before they tell its members.
 * Nothing here is locked, so step, run and stats belong on one thread.
 */
#include "net/server.hpp"

#include <cassert>
#include <deque>
#include <functional>
#include <queue>
#include <thread>
#include <unordered_map>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "away_seats.hpp"
#include "line_limiter.hpp"
#include "net/packet_codec.hpp"
#include "net/untrusted_text.hpp"
#include "outbox.hpp"
#include "private_rooms.hpp"
#include "room_directory.hpp"
#include "seat_secret.hpp"
#include "stream_cadence.hpp"

namespace net {

namespace {

// An accepted hello moves a session from AwaitHello to Lobby; joining and leaving move it between
// Lobby and InRoom. InRoom goes with a set room and actor, and both are reset on the way back.
enum class SessionPhase : std::uint8_t { AwaitHello, Lobby, InRoom };

// One connected peer, from onConnected to eraseSession. Packets and messages have budgets of their
// own because one packet can carry many messages. While dirty is set, the session is either listed
// in dirty_ or asleep with an entry in sleepers_; one that was neither would not be flushed again.
struct Session {
    Session(PeerId p, std::string_view from, const ServerConfig& config, TimePoint now)
        : peer(p),
          address(from),
          packets(config.limits.packetsPerSecond, config.limits.packetBurst, now),
          messages(config.limits.messagesPerSecond, config.limits.messageBurst, now),
          outbox(config.packetBudget),
          complaints(1.0, 10.0, now) {}

    PeerId peer;
    std::string address;
    SessionPhase phase = SessionPhase::AwaitHello;
    bool admitted = false;  // counted against maxClients
    bool closing = false;   // refused: forgotten once its packet is handled
    std::string pool;
    std::string nickname;
    // Points at a room owned by rooms_. A session must let go of it, or be erased, before the room
    // can be removed.
    Room* room = nullptr;
    ActorNumber actor = kNoActor;
    TokenBucket packets;
    TokenBucket messages;
    Outbox outbox;
    // Set while the outbox holds something unsent, so that dirty_ gets the peer once however many
    // messages follow.
    bool dirty = false;
    // What the outbox holds must leave at the next flush: a reliable message other than an
    // RPC, which never waits for the room's tick.
    bool urgent = false;
    // When the first message went into the empty outbox. The longest wait is counted from here,
    // and later messages do not push it back.
    TimePoint dirtySince{};
    // RPCs wait for the room's tick out of the flush's way: records for the member (the tick
    // under way), an urgent message or the longest wait wake them.
    bool asleep = false;
    // Complaints about a peer are logged in bursts of ten, then one a second; the rest
    // are counted.
    LineLimiter complaints;
    // The seat in a room: what takes it back over a new connection, and the reliable messages
    // it was sent lately (logged once the secret is out).
    std::string seatSecret;
    SeatLog seatLog;
    bool seatLogged = false;
};

// Lines about peers coming and going: any number of peers can cause them, so they share one
// allowance; what is held back is counted in the next line.
constexpr double kLifecycleLinesPerSecond = 20.0;
constexpr double kLifecycleLineBurst = 200.0;
// Peers turned away unheard (silent or over their address's limit) are summed up in one line
// a second at most.
constexpr double kTurnedAwayLinesPerSecond = 1.0;
// Codes drawn at most for a new private room before giving up (each already tried by this
// server's own table against its rooms).
constexpr int kFleetCodeDraws = 4;

// Lets the constructor check the pointer while it binds clock_ in its initialiser list. The assert
// vanishes in builds with NDEBUG, so a caller must pass a clock in any case.
const Clock& required(const Clock* clock) {
    assert(clock != nullptr && "the server needs a clock");
    return *clock;
}

// Hands an outbox's packets to one peer.
struct PeerSender {
    ServerTransport& transport;
    PeerId peer;
    bool operator()(Channel channel, std::span<const std::uint8_t> bytes) const {
        return transport.send(peer, channel, bytes);
    }
};

// Players are matched only within one key. Without the separator, app "ab" with version "c" and
// app "a" with version "bc" would both give "abc" and share a pool.
std::string poolKey(const msg::Hello& hello) {
    return hello.appId + '\x1f' + hello.gameVersion;
}

}  // namespace

// The state and logic behind Server. It passes itself to the transport's poll as the handler, so
// sessions and rooms can appear and vanish during that call.
class Server::Core final : public ServerTransportHandler {
  public:
    Core(ServerTransport& transport, ServerConfig config, ServerDependencies deps)
        : transport_(transport),
          config_(std::move(config)),
          log_(std::move(deps.logger)),
          clock_(required(deps.clock)),
          services_(deps.services),
          placement_(deps.placement),
          lifecycleLines_(kLifecycleLinesPerSecond, kLifecycleLineBurst, clock_.now()),
          turnedAwayLines_(kTurnedAwayLinesPerSecond, 1.0, clock_.now()),
          codeTries_(config_.limits.codeTriesPerSecond, config_.limits.codeTryBurst) {
        assert(log_ && "the server needs a logger");
    }

    Duration tick() const { return config_.tick; }

    // The order matters. Packets are handled first so that their answers can leave in the same
    // step. Expired seats and new stream phases queue messages of their own, so they come before
    // flushOutboxes, and the transport is flushed after the outboxes have handed their packets to
    // it.
    void step() {
        transport_.poll(*this);
        expireAwaySeats();
        dropSilentNewcomers();
        logTurnedAwayWhenDue();
        rephaseWhenDue();
        if (placement_ != nullptr) placement_->tick();
        flushOutboxes();
        transport_.flush();
        logStatsWhenDue();
    }

    // The counters run on in stats_, while the two sizes are read at the call. Sessions include
    // peers that have not said hello, and leave out away members, who have a seat but no session.
    ServerStats stats() const {
        ServerStats s = stats_;
        s.sessions = sessions_.size();
        s.rooms = rooms_.size();
        return s;
    }

    void onConnected(PeerId peer, std::string_view address) override {
        const TimePoint now = clock_.now();
        auto [it, added] = sessions_.try_emplace(peer, peer, address, config_, now);
        if (!added) return;
        // Counted before the check and taken back by eraseSession, so a refused peer weighs on its
        // address only while its session exists. With a cap of 3 the fourth connection makes this
        // 4 and is turned away; a cap of 0 switches the check off.
        const std::size_t fromAddress = ++peersByAddress_[it->second.address];
        const std::size_t cap = config_.limits.maxPeersPerAddress;
        if (cap > 0 && fromAddress > cap) {
            ++turnedAway_.overCap;
            send(it->second, Channel::Reliable,
                 msg::Refused{msg::Failure::ServerFull,
                              "the server is full: too many connections from your address"});
            // Flushed by hand, as the session is erased just below and flushOutboxes would no
            // longer find it.
            it->second.outbox.flush(sendTo(peer));
            transport_.disconnect(peer);
            return eraseSession(peer);
        }
        // The timeout is the same for every peer, so adding at the back keeps the deadlines in
        // ascending order, which dropSilentNewcomers relies on when it stops at the first one not
        // yet due.
        awaitingHello_.push_back({peer, now + config_.limits.helloTimeout});
        // The level is asked first so that, with debug off, the line is neither formatted nor
        // charged to the allowance lifecycle lines share.
        if (log_->should_log(spdlog::level::debug)) {
            lifecycle(spdlog::level::debug,
                      fmt::format("peer {} connected from {}", peer, escaped(address)));
        }
    }

    void onDisconnected(PeerId peer, LinkLoss loss) override {
        auto it = sessions_.find(peer);
        // The server may have erased the session itself, after a refusal for instance; then there
        // is nothing left to undo.
        if (it == sessions_.end()) return;
        lifecycle(spdlog::level::info, fmt::format("peer {} ('{}') left: {}", peer,
                                                   it->second.nickname, linkLossName(loss)));
        // Only a timeout keeps the seat. A peer that goes in another way leaves its room at once,
        // and the objects it made go too, except room objects.
        if (loss == LinkLoss::Timeout && keepsSeat(it->second)) return goAway(it->second);
        forget(it->second);
    }

    // A packet that fails the size, rate or decoding check is dropped whole with one complaint,
    // and the size is tested before any work is done on the bytes. Once decoded, its messages are
    // handled in order, and one that is refused does not stop those after it unless the session is
    // closing.
    void onPacket(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override {
        auto it = sessions_.find(peer);
        if (it == sessions_.end()) return;
        Session& session = it->second;
        ++stats_.packetsIn;
        if (session.closing) return;
        if (bytes.size() > config_.limits.maxPacketBytes) {
            return complain(session, fmt::format("oversized packet of {} bytes", bytes.size()));
        }
        const TimePoint now = clock_.now();
        if (!session.packets.take(now)) return complain(session, "packet flood");
        const Status status = decodePacket(bytes, config_.packet, decoded_);
        if (status != Status::Ok) {
            return complain(session, fmt::format("malformed packet: {}", statusName(status)));
        }
        // A packet's messages are paid for in a single take, so either all of them go on or none
        // does.
        if (!session.messages.take(now, static_cast<double>(decoded_.size()))) {
            return complain(session, "message flood");
        }
        stats_.messagesIn += decoded_.size();
        for (const DecodedMessage& decoded : decoded_) {
            if (channel == Channel::Unreliable &&
                !std::holds_alternative<msg::Stream>(decoded.message)) {
                complain(session,
                         fmt::format("{} on the unreliable channel", messageName(decoded.message)));
                continue;
            }
            dispatch(session, decoded);
            if (session.closing) break;
        }
        // refuse only marks the session, because its caller and the loop above still hold a
        // reference to it. The erasure waits until both are done.
        if (session.closing) eraseSession(peer);
        // Without coalescing, what the handlers sent leaves now instead of at the end of the step.
        if (!config_.coalesce) transport_.flush();
    }

  private:
    // --- Message handlers ------------------------------------------------------------------

    struct Dispatch {
        Core& core;
        Session& session;
        const DecodedMessage& decoded;

        void operator()(const msg::Hello& m) const { core.onHello(session, m); }
        void operator()(const msg::SetNickname& m) const { core.onSetNickname(session, m); }
        void operator()(const msg::JoinRandom&) const { core.onJoinRandom(session); }
        void operator()(const msg::CreateRoom& m) const { core.onCreateRoom(session, m); }
        void operator()(const msg::JoinRandomOrCreate& m) const {
            core.onJoinRandomOrCreate(session, m);
        }
        void operator()(const msg::LeaveRoom&) const { core.onLeaveRoom(session); }
        void operator()(const msg::RoomFlags& m) const { core.onRoomFlags(session, m); }
        void operator()(const msg::Spawn& m) const { core.onSpawn(session, m); }
        void operator()(const msg::Destroy& m) const { core.onDestroy(session, m); }
        void operator()(const msg::DestroyAll&) const { core.onDestroyAll(session); }
        void operator()(const msg::Rpc& m) const { core.onRpc(session, m); }
        // The undecoded body goes along, as onStream relays those bytes without encoding the
        // message again.
        void operator()(const msg::Stream& m) const { core.onStream(session, m, decoded.body); }
        void operator()(const msg::LoadScene& m) const { core.onLoadScene(session, m); }
        void operator()(const msg::ServiceRequest& m) const { core.onServiceRequest(session, m); }
        void operator()(const msg::Rejoin& m) const { core.onRejoin(session, m); }
        void operator()(const msg::JoinWithToken& m) const { core.onJoinWithToken(session, m); }
        void operator()(const msg::CreatePrivateRoom& m) const {
            core.onCreatePrivateRoom(session, m);
        }
        void operator()(const msg::JoinRoomByCode& m) const { core.onJoinRoomByCode(session, m); }
        // Takes each kind that has no overload above. A kind newly added to Message therefore
        // compiles without a handler and is dropped as unexpected until it gets an overload.
        template <class ServerToClient>
        void operator()(const ServerToClient&) const {
            core.complain(session, fmt::format("unexpected {}", messageName(decoded.message)));
        }
    };

    // The one gate for peers that have not said hello. Apart from onHello, the handlers can count
    // on a session that was admitted and has a pool and a nickname.
    void dispatch(Session& session, const DecodedMessage& decoded) {
        const bool hello = std::holds_alternative<msg::Hello>(decoded.message);
        if (session.phase == SessionPhase::AwaitHello && !hello) {
            return complain(session, fmt::format("{} before hello", messageName(decoded.message)));
        }
        std::visit(Dispatch{*this, session, decoded}, decoded.message);
    }

    void onHello(Session& session, const msg::Hello& m) {
        if (session.phase != SessionPhase::AwaitHello) return complain(session, "second hello");
        if (m.protocol != msg::kProtocolVersion) {
            return refuse(session, msg::Failure::ProtocolMismatch,
                          fmt::format("protocol {} is not {}", m.protocol, msg::kProtocolVersion));
        }
        if (admitted_ >= config_.limits.maxClients) {
            return refuse(session, msg::Failure::ServerFull, "the server is full");
        }
        if (m.nickname.size() > config_.limits.maxNicknameLength) {
            return refuse(session, msg::Failure::BadRequest, "nickname too long");
        }
        // textFault gives an empty text for a nickname it accepts, otherwise words that finish the
        // sentence begun here.
        if (const auto fault = textFault(m.nickname); !fault.empty()) {
            return refuse(session, msg::Failure::BadRequest, fmt::format("the nickname {}", fault));
        }
        // Raised only after the last possible refusal. The flag beside it tells forget and goAway
        // which sessions must lower the count again, so the two have to be set together.
        ++admitted_;
        session.admitted = true;
        session.phase = SessionPhase::Lobby;
        session.pool = poolKey(m);
        session.nickname = m.nickname;
        send(session, Channel::Reliable, msg::Welcome{});
        lifecycle(spdlog::level::info,
                  fmt::format("peer {} is '{}' in pool {}/{}", session.peer, m.nickname,
                              escaped(m.appId), escaped(m.gameVersion)));
    }

    // A bad name costs less here than in onHello: the session keeps its old name and its
    // connection. In a room the others hear of a change, the sender does not.
    void onSetNickname(Session& session, const msg::SetNickname& m) {
        if (m.nickname.size() > config_.limits.maxNicknameLength) {
            return complain(session, "nickname too long");
        }
        if (const auto fault = textFault(m.nickname); !fault.empty()) {
            return complain(session, fmt::format("renaming refused: the nickname {}", fault));
        }
        session.nickname = m.nickname;
        if (session.room != nullptr) {
            broadcast(*session.room, Channel::Reliable,
                      msg::PlayerRenamed{{session.actor, m.nickname}}, session.actor);
        }
    }

    void onJoinRandom(Session& session) {
        if (session.phase != SessionPhase::Lobby) return complain(session, "join while in a room");
        // True means the session has been seated here or redirected, so nothing may be sent or
        // joined after it.
        if (seatInFleet(session)) return;
        Room* room = joinableHere(session);
        if (room == nullptr) {
            return refuseJoin(session, msg::Operation::JoinRandom, msg::Failure::NoMatchFound,
                              "No match found");
        }
        join(session, *room);
    }

    void onCreateRoom(Session& session, const msg::CreateRoom& m) {
        if (session.phase != SessionPhase::Lobby)
            return complain(session, "create while in a room");
        // An empty name skips the check, since createAndJoin then asks for a fresh one.
        if (!m.name.empty() && (rooms_.find(m.name) != nullptr || nameInFleet(m.name))) {
            return refuseJoin(session, msg::Operation::CreateRoom, msg::Failure::RoomExists,
                              "A room with this name exists");
        }
        createAndJoin(session, msg::Operation::CreateRoom, m.name,
                      {m.maxPlayers, m.open, m.visible});
    }

    // Looking and creating happen in one handler, so no other request comes between them.
    void onJoinRandomOrCreate(Session& session, const msg::JoinRandomOrCreate& m) {
        if (session.phase != SessionPhase::Lobby) return complain(session, "join while in a room");
        if (seatInFleet(session)) return;
        if (Room* room = joinableHere(session)) return join(session, *room);
        createAndJoin(session, msg::Operation::JoinRandomOrCreate, {}, m);
    }

    void onCreatePrivateRoom(Session& session, const msg::CreatePrivateRoom& m) {
        if (session.phase != SessionPhase::Lobby)
            return complain(session, "create while in a room");
        std::string code = freshCodeInFleet();
        if (code.empty()) {
            log_->error("no free room code found: is the random source broken?");
            return refuseJoin(session, msg::Operation::CreatePrivateRoom,
                              msg::Failure::TooManyRooms, "No room code is free");
        }
        // Outside a fleet this name is empty and createAndJoin picks a fresh one. The room is
        // created open but not visible.
        const std::string name = privateRoomFor(code);
        createAndJoin(session, msg::Operation::CreatePrivateRoom, name, {m.maxPlayers, true, false},
                      std::move(code));
    }

    // A code no room of this server has, nor (in a fleet) any room of another.
    std::string freshCodeInFleet() {
        for (int draw = 0; draw < kFleetCodeDraws; ++draw) {
            std::string code = privateRooms_.freshCode();
            // An empty code means the local table found none, and goes back as it is for the
            // caller to refuse. Outside a fleet nameInFleet is false, so the first draw is taken.
            if (code.empty() || !nameInFleet(privateRoomFor(code))) return code;
        }
        return {};
    }

    std::string privateRoomFor(const std::string& code) {
        return placement_ != nullptr ? placement_->privateRoomName(code) : std::string();
    }

    // Every try counts against the address, a right one too, and is counted before the code
    // is looked at, so that a guesser past the allowance learns nothing.
    void onJoinRoomByCode(Session& session, const msg::JoinRoomByCode& m) {
        if (session.phase != SessionPhase::Lobby) return complain(session, "join while in a room");
        const auto refused = [&](const CodeRefusal& why) {
            lifecycle(spdlog::level::info,
                      fmt::format("peer {} from {}: a room code refused: {}", session.peer,
                                  escaped(session.address), why.text));
            refuseJoin(session, msg::Operation::JoinRoomByCode, why.code, std::string(why.text));
        };
        if (!codeTries_.take(session.address, clock_.now())) return refused(tooManyTries());
        // Text that normalise rejects becomes an empty code, for which the fleet is not asked.
        const std::string code = room_code::normalise(m.code).value_or("");
        Room* room = findPrivateRoom(code);
        if (room == nullptr && !code.empty() && seatByCodeInFleet(session, code)) return;
        // refusalToJoin is handed the null room as well and has to refuse it, because the room is
        // dereferenced right after.
        if (const auto why = refusalToJoin(room, session.pool)) return refused(*why);
        join(session, *room);
    }

    // The one place a code is resolved to a room of this server.
    Room* findPrivateRoom(const std::string& code) { return privateRooms_.find(code); }

    // A private room on another server of the fleet: the session is sent there with a token.
    // False when the fleet has no room of this code open with a seat, and the caller refuses.
    bool seatByCodeInFleet(Session& session, const std::string& code) {
        if (placement_ == nullptr) return false;
        std::string refusal;
        const auto seat = placement_->claimNamedSeat(placement_->privateRoomName(code),
                                                     session.nickname, refusal);
        // A seat said to be here counts as not found: the caller asks the fleet only after
        // findPrivateRoom has failed on this server.
        if (!seat || seat->here) return false;
        send(session, Channel::Reliable, msg::Redirect{seat->address, seat->room, seat->token});
        lifecycle(spdlog::level::info, fmt::format("'{}' sent to a private room on {}",
                                                   session.nickname, seat->address));
        return true;
    }

    void refuseJoin(Session& session, msg::Operation operation, msg::Failure code,
                    std::string text) {
        send(session, Channel::Reliable, msg::JoinFailed{operation, code, std::move(text)});
    }

    // An empty name lets the server name the room.
    void createAndJoin(Session& session, msg::Operation operation, const std::string& name,
                       const msg::JoinRandomOrCreate& shape, std::string code = {}) {
        if (rooms_.size() >= config_.limits.maxRooms)
            return refuseJoin(session, operation, msg::Failure::TooManyRooms, "Too many rooms");
        const std::uint8_t cap = config_.limits.maxPlayersPerRoom;
        // Zero asks for the server's own limit. With a cap of 8, requests for 0 and for 20 both
        // give 8, and a request for 5 stays 5.
        const std::uint8_t maxPlayers =
            (shape.maxPlayers == 0 || shape.maxPlayers > cap) ? cap : shape.maxPlayers;
        Room& room = rooms_.create(name.empty() ? freshRoomName() : name, session.pool, maxPlayers,
                                   shape.open, shape.visible);
        // The code has to be bound before join, which reads it to list the room as hidden and to
        // tell the creator.
        if (!code.empty()) privateRooms_.bind(room, std::move(code));
        lifecycle(
            spdlog::level::info,
            fmt::format("room '{}' created by '{}' for {} players{}", escaped(room.name()),
                        session.nickname, maxPlayers, room.code().empty() ? "" : ", private"));
        join(session, room, true);
    }

    void onLeaveRoom(Session& session) {
        if (session.phase != SessionPhase::InRoom) return complain(session, "leave outside a room");
        leave(session);
        send(session, Channel::Reliable, msg::RoomLeft{});
        // The session is in the lobby again and gets the same Welcome as after a hello.
        send(session, Channel::Reliable, msg::Welcome{});
    }

    // Every request is answered, a call of a service the server does not host with a refusal.
    void onServiceRequest(Session& session, const msg::ServiceRequest& m) {
        const ServiceAnswer answer = callService(session, m);
        send(session, Channel::Reliable,
             msg::ServiceReply{m.id, answer.ok, answer.error, answer.values});
    }

    ServiceAnswer callService(const Session& session, const msg::ServiceRequest& m) const {
        if (services_ == nullptr) return ServiceAnswer::refused("no such service");
        const auto found = services_->find(m.service);
        if (found == services_->end() || !found->second)
            return ServiceAnswer::refused("no such service");
        // The service runs inside the step, so a slow one holds up every peer until it returns.
        return found->second(ServiceCall{m.service, session.nickname, session.address, m.args});
    }

    void onRoomFlags(Session& session, const msg::RoomFlags& m) {
        Room* room = roomOfMaster(session, "room flags");
        if (room == nullptr) return;
        // The flags are set before publish reads them back from the room, so that the fleet gets
        // the new ones.
        room->setFlags(m.open, m.visible);
        publish(*room);
        broadcast(*room, Channel::Reliable, m, session.actor);
    }

    void onSpawn(Session& session, const msg::Spawn& m) {
        Room* room = session.room;
        if (room == nullptr) return complain(session, "spawn outside a room");
        if (m.templateName.empty()) return complain(session, "spawn without a template");
        if (m.roomObject && room->master() != session.actor) {
            return complain(session, fmt::format("room object spawn refused: actor {} is not the "
                                                 "master client",
                                                 session.actor));
        }
        // Members may only use view ids that carry their own actor number, for room objects too,
        // so one member cannot take up the ids of another.
        for (const ViewId v : m.views) {
            if (actorOfView(v) != session.actor) {
                return complain(session, fmt::format("spawn with view {} of another actor", v));
            }
        }
        if (room->objectCount() >= config_.limits.maxObjectsPerRoom) {
            return complain(session, "spawn beyond the room's object limit");
        }
        msg::Spawn spawn = m;
        // Whatever creator the client wrote is replaced by its real actor number before encoding,
        // so present members and later joiners both get the server's word for it.
        spawn.creator = session.actor;
        ObjectRecord record{session.actor, m.roomObject, m.views, {}};
        WireWriter out(record.spawnMessage);
        encodeMessage(out, spawn);
        // Copied because the record is moved into the room just below, while the bytes are still
        // needed for the broadcast.
        const std::vector<std::uint8_t> bytes = record.spawnMessage;
        if (!room->addObject(m.views.front(), std::move(record))) {
            return complain(session, fmt::format("spawn of '{}' with a view id in use",
                                                 escaped(m.templateName)));
        }
        broadcastBytes(*room, Channel::Reliable, bytes, session.actor);
    }

    void onDestroy(Session& session, const msg::Destroy& m) {
        Room* room = session.room;
        if (room == nullptr) return complain(session, "destroy outside a room");
        const ObjectRecord* record = room->objectOfView(m.view);
        if (record == nullptr)
            return complain(session, fmt::format("destroy of unknown view {}", m.view));
        if (record->creator != session.actor && room->master() != session.actor) {
            return complain(session,
                            fmt::format("destroy of view {} by a member who neither made it nor "
                                        "is master",
                                        m.view));
        }
        // Any view of an object may name it, but the others are told its root: with views {7, 8},
        // a destroy of 8 goes out as a destroy of 7. The root is copied out first, as removeObject
        // destroys the record.
        const ViewId root = record->views.front();
        room->removeObject(root);
        broadcast(*room, Channel::Reliable, msg::Destroy{root}, session.actor);
    }

    void onDestroyAll(Session& session) {
        Room* room = roomOfMaster(session, "destroy all");
        if (room == nullptr) return;
        room->removeAllObjects();
        broadcast(*room, Channel::Reliable, msg::DestroyAll{}, session.actor);
    }

    void onRpc(Session& session, const msg::Rpc& m) {
        Room* room = session.room;
        if (room == nullptr) return complain(session, "rpc outside a room");
        if (!room->knows(m.view)) {
            return complain(session,
                            fmt::format("rpc '{}' on unknown view {}", escaped(m.method), m.view));
        }
        if (m.method.empty()) return complain(session, "rpc without a method");
        // The sender is filled in by the server, so a member cannot speak for another. An RPC is
        // not stored in the room, so later joiners do not get it; away members do, through the
        // messages held for their seat.
        msg::Rpc relayed = m;
        relayed.sender = session.actor;
        broadcast(*room, Channel::Reliable, relayed, session.actor);
    }

    void onStream(Session& session, const msg::Stream& m, std::span<const std::uint8_t> body) {
        Room* room = session.room;
        if (room == nullptr) return complain(session, "stream outside a room");
        const ActorNumber owner = room->ownerOf(m.view);
        if (owner == kNoActor)
            return complain(session, fmt::format("stream of unknown view {}", m.view));
        if (owner != session.actor) {
            return complain(session, fmt::format("stream of view {} by actor {}, its owner is {}",
                                                 m.view, session.actor, owner));
        }
        // The body was checked by the decoder: relay it as it came.
        scratch_.clear();
        // The body comes without the kind byte that every encoded message starts with, so it is
        // put back in front.
        scratch_.push_back(kindOf<msg::Stream>());
        scratch_.insert(scratch_.end(), body.begin(), body.end());
        broadcastBytes(*room, Channel::Unreliable, scratch_, session.actor);
        // The cadence learns here that a record went through, and waitsForRoomTick asks it later
        // whether the room's tick is still coming in.
        cadence_.relayed(*room, session.actor, clock_.now());
    }

    void onLoadScene(Session& session, const msg::LoadScene& m) {
        Room* room = roomOfMaster(session, "scene load");
        if (room == nullptr) return;
        // Kept for later joiners, who find the scene in their RoomJoined.
        room->setScene(m.scene);
        broadcast(*room, Channel::Reliable, m, session.actor);
    }

    // --- Rooms ------------------------------------------------------------------------------

    Room* roomOfMaster(Session& session, std::string_view what) {
        // A null result means the complaint has already been made, so callers just return.
        Room* room = session.room;
        if (room == nullptr) {
            complain(session, fmt::format("{} outside a room", what));
            return nullptr;
        }
        if (room->master() != session.actor) {
            complain(session, fmt::format("{} refused: actor {} is not the master client", what,
                                          session.actor));
            return nullptr;
        }
        return room;
    }

    // The order of the messages to the joiner is fixed by how SeatTicket counts. RoomJoined resets
    // the ticket, so the secret has to follow it, and the spawns come after the secret so that
    // client and server both number the first of them 0. The other members hear of the newcomer
    // last.
    void join(Session& session, Room& room, bool created = false) {
        session.actor = room.add(session.peer);
        session.room = &room;
        session.phase = SessionPhase::InRoom;
        publish(room);
        msg::RoomJoined joined{room.name(),
                               session.actor,
                               room.master(),
                               room.maxPlayers(),
                               room.open(),
                               room.visible(),
                               {},
                               room.scene(),
                               created};
        // The list includes the joiner, added above, and away members under the nickname kept with
        // their seat.
        for (const auto& [actor, peer] : room.members()) {
            joined.players.push_back({actor, memberName(room, actor, peer)});
        }
        // Sent ahead of RoomJoined, where the client's count starts afresh; the server does not
        // number it either, as logging begins in openSeat.
        if (!room.code().empty()) send(session, Channel::Reliable, msg::RoomCode{room.code()});
        send(session, Channel::Reliable, joined);
        openSeat(session);
        tellPhase(session, room);
        // Spawn order is kept, so a joiner meets the objects in the order the earlier members did.
        for (const ViewId root : room.objectOrder()) {
            deliver(session, Channel::Reliable, room.object(root)->spawnMessage);
        }
        broadcast(room, Channel::Reliable, msg::PlayerEntered{{session.actor, session.nickname}},
                  session.actor);
        lifecycle(spdlog::level::info,
                  fmt::format("'{}' joined room '{}' as actor {} ({} of {})", session.nickname,
                              escaped(room.name()), session.actor, room.members().size(),
                              room.maxPlayers()));
    }

    // Takes the session out of its room.
    void leave(Session& session) {
        Room& room = *session.room;
        const ActorNumber actor = session.actor;
        // The session is detached completely before removeMember runs, since that may destroy the
        // room it points at. Closing the seat also ends the logging, so the RoomLeft that follows
        // is not numbered.
        closeSeat(session);
        session.room = nullptr;
        session.actor = kNoActor;
        session.phase = SessionPhase::Lobby;
        removeMember(room, actor);
    }

    // The others see the member leave and the master pass on.
    void removeMember(Room& room, ActorNumber actor) {
        // Read before remove, which may pass the role on; announceMaster needs the old value to
        // see a change.
        const ActorNumber oldMaster = room.master();
        room.remove(actor);
        // Members drop the leaver's objects themselves when they hear it left.
        room.removeObjectsOf(actor);
        // Away members still count, so a room whose members are all away stays until the last of
        // their seats expires.
        if (room.empty()) {
            lifecycle(spdlog::level::info, fmt::format("room '{}' closed", escaped(room.name())));
            // Whatever knows the room by reference or by name lets go of it first. rooms_.remove
            // destroys it, and the room must not be touched afterwards.
            cadence_.forget(room);
            if (placement_ != nullptr) placement_->withdraw(room.name());
            privateRooms_.release(room);
            rooms_.remove(room);
            return;
        }
        publish(room);
        broadcast(room, Channel::Reliable, msg::PlayerLeft{actor}, kNoActor);
        announceMaster(room, oldMaster);
    }

    void announceMaster(Room& room, ActorNumber oldMaster) {
        // With everyone left away there is no master and nobody to tell. The first member to come
        // back takes the role, and takeSeatBack announces it then.
        if (room.master() == oldMaster || room.master() == kNoActor) return;
        broadcast(room, Channel::Reliable, msg::MasterSwitched{room.master()}, kNoActor);
    }

    std::string memberName(const Room& room, ActorNumber actor, PeerId peer) const {
        // The kept seat is asked first, because the PeerId of an away member belongs to its old
        // connection, whose session is gone.
        if (const AwaySeat* seat = away_.find(room, actor)) return seat->nickname;
        auto it = sessions_.find(peer);
        return it == sessions_.end() ? std::string() : it->second.nickname;
    }

    // --- Seats kept through a dropped connection -------------------------------------------

    // The secret goes out right after the join; what follows it is logged for the seat.
    void openSeat(Session& session) {
        if (!away_.enabled()) return;
        session.seatSecret = newSeatSecret();
        session.seatLog = SeatLog{};
        const auto windowMs = std::chrono::duration_cast<std::chrono::milliseconds>(away_.window());
        send(session, Channel::Reliable,
             msg::SeatSecret{session.seatSecret, static_cast<std::uint32_t>(windowMs.count())});
        // Switched on only after the secret is sent, so that the log's message 0 is the first one
        // after it, which is also the first that SeatTicket counts.
        session.seatLogged = true;
    }

    void closeSeat(Session& session) {
        session.seatLogged = false;
        session.seatLog = SeatLog{};
        session.seatSecret.clear();
    }

    // The stream phase is a hint for one connection's timing, not part of the seat's story.
    static bool numberedForSeat(std::span<const std::uint8_t> bytes) {
        // SeatTicket leaves out the same kind. If the two rules differed, the client's count and
        // the server's numbers would drift apart and a rejoin would repeat or lose messages.
        return !bytes.empty() && bytes[0] != kindOf<msg::StreamPhase>();
    }

    void logForSeat(Session& session, std::span<const std::uint8_t> bytes) {
        if (!numberedForSeat(bytes)) return;
        const TimePoint now = clock_.now();
        session.seatLog.append(bytes, now);
        // Messages dropped here can no longer be sent again, so the horizon and the byte limit
        // decide how far behind a returning client may be.
        session.seatLog.keepWithin(now, config_.limits.heldHorizon, away_.maxHeldBytes());
    }

    bool keepsSeat(const Session& session) const {
        return away_.enabled() && session.room != nullptr && session.seatLogged;
    }

    // The member's connection dropped: its seat, objects and views wait for it, what the
    // room sends it is held, and the master passes on at once.
    void goAway(Session& session) {
        Room& room = *session.room;
        // Read before setAway, which passes the role on if this member had it.
        const ActorNumber oldMaster = room.master();
        room.setAway(session.actor);
        // The seat has to be kept before announceMaster, whose broadcast is already held for the
        // away member like any other. Secret and log are moved out because the session that owns
        // them is erased below.
        away_.keep(AwaySeat{&room, session.actor, session.nickname, std::move(session.seatSecret),
                            std::move(session.seatLog)},
                   clock_.now());
        lifecycle(
            spdlog::level::info,
            fmt::format(
                "'{}' is away from room '{}': actor {} keeps its seat for {} ms", session.nickname,
                escaped(room.name()), session.actor,
                std::chrono::duration_cast<std::chrono::milliseconds>(away_.window()).count()));
        announceMaster(room, oldMaster);
        // A waiting seat takes no place among maxClients. The client is admitted anew when it says
        // hello over its next connection.
        if (session.admitted) --admitted_;
        // The argument refers into sessions_, so neither this method nor its caller may use the
        // session after this.
        eraseSession(session.peer);
    }

    // After its window, or once it missed more than is kept, an away member leaves as any.
    void expireAwaySeats() {
        if (away_.size() == 0) return;
        // Several seats of one room may expire together. Each still counts as a member until its
        // own turn, so the room lives, and seat.room stays valid, up to the last of them.
        for (AwaySeat& seat : away_.takeExpired(clock_.now())) {
            lifecycle(spdlog::level::info,
                      fmt::format("'{}' did not come back to room '{}' in time{}", seat.nickname,
                                  escaped(seat.room->name()),
                                  seat.overflowed ? ": it missed more than the server keeps" : ""));
            removeMember(*seat.room, seat.actor);
        }
    }

    // The secret and log of a seat, away or still held by a connection the server has not
    // yet seen drop.
    struct SeatView {
        // The pointers lead into away_ or sessions_ and hold only until that seat or session is
        // moved or erased. A null secret means there is no seat; live is set only while a
        // connection still holds it.
        const std::string* secret = nullptr;
        const SeatLog* log = nullptr;
        bool overflowed = false;
        Session* live = nullptr;
    };

    SeatView seatOf(const Room& room, ActorNumber actor) {
        if (const AwaySeat* seat = away_.find(room, actor))
            return {&seat->secret, &seat->log, seat->overflowed, nullptr};
        // No away seat, so the member may still have a session: a client can be back over a new
        // connection before the server has seen the old one time out.
        auto member = room.members().find(actor);
        if (member == room.members().end()) return {};
        auto it = sessions_.find(member->second);
        if (it == sessions_.end() || !it->second.seatLogged) return {};
        return {&it->second.seatSecret, &it->second.seatLog, false, &it->second};
    }

    // Returns why the seat may not be taken, or an empty text if it may. It changes nothing, so a
    // refused attempt leaves the seat and whoever holds it as they were.
    std::string rejoinFault(const Session& session, Room* room, const msg::Rejoin& m) {
        if (!away_.enabled()) return "this server keeps no seats";
        // The null room is caught here so that onRejoin can dereference it once no fault is
        // returned.
        if (room == nullptr) return "no such room";
        if (room->pool() != session.pool) return "the room is of another game version";
        const SeatView seat = seatOf(*room, m.actor);
        if (seat.secret == nullptr) return "no such seat";
        if (!sameSecret(*seat.secret, m.secret)) return "wrong seat secret";
        // With messages 100 to 179 kept, a client that received 120 can be sent 120 to 179. One
        // that received 90 has lost some for good, and 181 is more than was ever sent, so both are
        // refused.
        if (seat.overflowed || !seat.log->holdsFrom(m.received))
            return "it missed more than the server keeps";
        return {};
    }

    void onRejoin(Session& session, const msg::Rejoin& m) {
        if (session.phase != SessionPhase::Lobby)
            return complain(session, "rejoin while in a room");
        Room* room = rooms_.find(m.room);
        if (const std::string fault = rejoinFault(session, room, m); !fault.empty()) {
            lifecycle(spdlog::level::warn,
                      fmt::format("peer {} ('{}') may not rejoin room '{}' as actor {}: {}",
                                  session.peer, session.nickname, escaped(m.room), m.actor, fault));
            return send(session, Channel::Reliable, msg::Rejoined{false, fault});
        }
        // A seat still held by a live connection is put away first, as if that connection had
        // timed out, so that the take below finds it in away_ either way. The peer is read before
        // goAway, which erases the session behind live.
        if (Session* live = seatOf(*room, m.actor).live) {
            transport_.disconnect(live->peer);
            goAway(*live);
        }
        // Dereferenced without a check: rejoinFault found the seat, and goAway has just kept it if
        // it was live.
        takeSeatBack(session, *room, *away_.take(*room, m.actor), m.received);
    }

    void takeSeatBack(Session& session, Room& room, AwaySeat seat, std::uint32_t received) {
        const ActorNumber hadMaster = room.master();
        room.bringBack(seat.actor, session.peer);
        session.room = &room;
        session.actor = seat.actor;
        session.phase = SessionPhase::InRoom;
        // The seat's nickname replaces the one given in the new hello, since the others know the
        // member by it. The old secret stays in force and is not sent again.
        session.nickname = seat.nickname;
        session.seatSecret = std::move(seat.secret);
        // Not numbered on either side: seatLogged is still off, and SeatTicket does not count this
        // kind.
        send(session, Channel::Reliable, msg::Rejoined{true, {}});
        // Logging is still off while these go out, so they are not entered a second time under new
        // numbers.
        seat.log.replayFrom(received, [&](std::span<const std::uint8_t> bytes) {
            deliver(session, Channel::Reliable, bytes);
        });
        lifecycle(spdlog::level::info,
                  fmt::format("'{}' came back to room '{}' as actor {}; {} messages it missed "
                              "sent again",
                              session.nickname, escaped(room.name()), session.actor,
                              seat.log.next() - received));
        // The numbering goes on where it stopped: if the log's next number is 180, a
        // MasterSwitched sent by announceMaster below becomes 180. That is why the announcement
        // waits until the log is back in place.
        session.seatLog = std::move(seat.log);
        session.seatLogged = true;
        tellPhase(session, room);
        announceMaster(room, hadMaster);
    }

    // --- The fleet ----------------------------------------------------------------------------

    // Sends the session to the fleet's oldest joinable room of its pool, here or on another
    // server; false when the fleet has none for it, and the server matches among its own.
    bool seatInFleet(Session& session) {
        if (placement_ == nullptr) return false;
        const auto seat = placement_->claimSeat(session.pool, session.nickname);
        if (!seat) return false;
        if (seat->here) {
            Room* room = rooms_.find(seat->room);
            // The fleet's answer is checked against the room itself, which may have closed, filled
            // up or been hidden in the meantime. False lets the caller go on as if the fleet had
            // nothing.
            if (room == nullptr || !room->joinable()) return false;
            join(session, *room);
            return true;
        }
        send(session, Channel::Reliable, msg::Redirect{seat->address, seat->room, seat->token});
        lifecycle(spdlog::level::info, fmt::format("'{}' sent to room '{}' on {}", session.nickname,
                                                   escaped(seat->room), seat->address));
        return true;
    }

    // A client another server sent here, with the token that server gave it.
    void onJoinWithToken(Session& session, const msg::JoinWithToken& m) {
        if (session.phase != SessionPhase::Lobby) return complain(session, "join while in a room");
        // An empty text from admit means the token is accepted for this room and nickname.
        const std::string refusal = placement_ == nullptr
                                        ? std::string("this server is not one of a fleet")
                                        : placement_->admit(m.room, session.nickname, m.token);
        if (!refusal.empty()) {
            lifecycle(spdlog::level::warn, fmt::format("'{}' refused a seat in room '{}': {}",
                                                       session.nickname, escaped(m.room), refusal));
            return refuseJoin(session, msg::Operation::JoinRandom, msg::Failure::BadRequest,
                              refusal);
        }
        // An accepted token does not settle the join: the room may have closed or filled up while
        // the client was on its way.
        Room* room = rooms_.find(m.room);
        if (room == nullptr) {
            return refuseJoin(session, msg::Operation::JoinRandom, msg::Failure::NoMatchFound,
                              "The room is gone");
        }
        // Asks full and not joinable, because joinable is false for private rooms, whose players
        // are sent here with a token too, and for rooms closed since the token was given.
        if (room->full()) {
            return refuseJoin(session, msg::Operation::JoinRandom, msg::Failure::RoomFull,
                              "The room is full");
        }
        if (room->pool() != session.pool) {
            return refuseJoin(session, msg::Operation::JoinRandom, msg::Failure::BadRequest,
                              "The room is for another version of the game");
        }
        join(session, *room);
    }

    // A room of this server the session may join without asking the fleet: none while the
    // fleet's directory answers, as it counts the seats claimed by clients on their way.
    Room* joinableHere(const Session& session) {
        if (placement_ != nullptr && placement_->answering()) return nullptr;
        return rooms_.findJoinable(session.pool);
    }

    bool nameInFleet(const std::string& name) {
        return placement_ != nullptr && placement_->roomExists(name);
    }

    std::string freshRoomName() {
        return placement_ != nullptr ? placement_->freshRoomName() : rooms_.freshName();
    }

    // A private room is listed as hidden whatever its flags say, so that the fleet's random
    // joins never find it.
    void publish(const Room& room) {
        if (placement_ == nullptr) return;
        // The member count includes away members, as their seats are not free to give out.
        placement_->publish(
            PlacedRoom{room.name(), room.pool(), static_cast<std::uint8_t>(room.members().size()),
                       room.maxPlayers(), room.open(), room.visible() && room.code().empty()});
    }

    void logStatsWhenDue() {
        if (config_.statsInterval <= Duration{0}) return;
        const TimePoint now = clock_.now();
        // The first call only marks the start, so the first line comes a full interval later.
        if (lastStatsAt_ == TimePoint{}) lastStatsAt_ = now;
        if (now - lastStatsAt_ < config_.statsInterval) return;
        const double seconds = std::chrono::duration<double>(now - lastStatsAt_).count();
        const ServerStats s = stats();
        // A counter at 1500 that stood at 500 five seconds ago gives 200 a second. The time is not
        // zero, as at least one positive interval has passed.
        const auto rate = [&](std::uint64_t total, std::uint64_t before) {
            return static_cast<double>(total - before) / seconds;
        };
        log_->info(
            "{} sessions, {} rooms; per second: {:.0f} packets and {:.0f} messages in, "
            "{:.0f} messages out in {:.0f} packets, {:.1f} dropped",
            s.sessions, s.rooms, rate(s.packetsIn, lastStats_.packetsIn),
            rate(s.messagesIn, lastStats_.messagesIn), rate(s.messagesOut, lastStats_.messagesOut),
            rate(s.packetsOut, lastStats_.packetsOut), rate(s.dropped, lastStats_.dropped));
        lastStats_ = s;
        lastStatsAt_ = now;
    }

    // Connections are checked in the order they came, so only expired ones are looked at.
    void dropSilentNewcomers() {
        const TimePoint now = clock_.now();
        while (!awaitingHello_.empty() && awaitingHello_.front().deadline <= now) {
            const PeerId peer = awaitingHello_.front().peer;
            awaitingHello_.pop_front();
            auto it = sessions_.find(peer);
            // Entries are not taken out when a peer says hello or leaves. They stay until their
            // deadline and are passed over here.
            if (it == sessions_.end() || it->second.phase != SessionPhase::AwaitHello) continue;
            ++turnedAway_.silent;
            transport_.disconnect(peer);
            eraseSession(peer);
        }
    }

    // One line for however many peers were turned away since the last.
    void logTurnedAwayWhenDue() {
        if (turnedAway_.silent == 0 && turnedAway_.overCap == 0) return;
        std::uint64_t held = 0;
        // When no line is allowed yet the counts are left standing, so they go on growing until a
        // later line carries them all.
        if (!turnedAwayLines_.admit(clock_.now(), held)) return;
        const auto helloMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(config_.limits.helloTimeout);
        log_->warn(
            "turned away: {} peers that said no hello within {} ms, {} beyond {} connections "
            "from one address",
            turnedAway_.silent, helloMs.count(), turnedAway_.overCap,
            config_.limits.maxPeersPerAddress);
        turnedAway_ = {};
    }

    void lifecycle(spdlog::level::level_enum level, const std::string& line) {
        std::uint64_t held = 0;
        if (!lifecycleLines_.admit(clock_.now(), held)) return;
        log_->log(level, "{}{}", line, heldBackNote(held));
    }

    // The room is left first, because leave still needs the session that eraseSession destroys.
    void forget(Session& session) {
        if (session.room != nullptr) leave(session);
        if (session.admitted) --admitted_;
        eraseSession(session.peer);
    }

    // Undoes what onConnected counted, and nothing more. Leaving the room and lowering admitted_
    // fall to forget and goAway; the other callers erase sessions that were never admitted.
    void eraseSession(PeerId peer) {
        auto it = sessions_.find(peer);
        if (it == sessions_.end()) return;
        auto count = peersByAddress_.find(it->second.address);
        // An address with no sessions left loses its entry, or the map would grow with each
        // address that ever connected.
        if (count != peersByAddress_.end() && --count->second == 0) peersByAddress_.erase(count);
        sessions_.erase(it);
    }

    void refuse(Session& session, msg::Failure code, std::string text) {
        lifecycle(spdlog::level::warn, fmt::format("peer {} refused: {}", session.peer, text));
        send(session, Channel::Reliable, msg::Refused{code, std::move(text)});
        // The refusal has to leave before the disconnect, and the session will be erased before
        // flushOutboxes could send it.
        session.outbox.flush(sendTo(session.peer));
        session.closing = true;
        transport_.disconnect(session.peer);
    }

    // --- Sending ----------------------------------------------------------------------------

    void send(Session& session, Channel channel, const Message& message) {
        // send, broadcast and onStream share this buffer and each overwrites it. Bytes in it last
        // only until the next message is encoded, so nothing called from deliver may send a
        // message of its own.
        scratch_.clear();
        WireWriter out(scratch_);
        encodeMessage(out, message);
        deliver(session, channel, scratch_);
    }

    void broadcast(Room& room, Channel channel, const Message& message, ActorNumber except) {
        scratch_.clear();
        WireWriter out(scratch_);
        encodeMessage(out, message);
        broadcastBytes(room, channel, scratch_, except);
    }

    void broadcastBytes(Room& room, Channel channel, std::span<const std::uint8_t> bytes,
                        ActorNumber except) {
        for (const auto& [actor, peer] : room.members()) {
            // Callers that mean everyone pass kNoActor, which no member has.
            if (actor == except) continue;
            if (room.isAway(actor)) {
                // Held under the same rule as logForSeat uses for a connected member, so the
                // numbers run on through the absence. Unreliable messages to an away member are
                // simply dropped.
                if (channel == Channel::Reliable && numberedForSeat(bytes))
                    away_.hold(room, actor, bytes, clock_.now());
                continue;
            }
            auto it = sessions_.find(peer);
            if (it != sessions_.end()) deliver(it->second, channel, bytes);
        }
    }

    void deliver(Session& session, Channel channel, std::span<const std::uint8_t> bytes) {
        // Logged before sending and whatever becomes of the send, since a message lost with the
        // connection is just what a rejoin must be able to repeat.
        if (session.seatLogged && channel == Channel::Reliable) logForSeat(session, bytes);
        ++stats_.messagesOut;
        if (!config_.coalesce) {
            if (transport_.send(session.peer, channel, bytes)) ++stats_.packetsOut;
            return;
        }
        // From here on the message must not be empty, as its first byte is read as its kind.
        session.outbox.append(channel, bytes);
        if (channel == Channel::Reliable && bytes.front() != kindOf<msg::Rpc>())
            session.urgent = true;
        if (!session.dirty) {
            session.dirty = true;
            session.dirtySince = clock_.now();
            dirty_.push_back(session.peer);
        } else if (session.asleep && (channel == Channel::Unreliable || session.urgent)) {
            // A sleeping session is not in dirty_, so a stream record or an urgent message has to
            // put it back or it would wait for its time to run out.
            wake(session);
        }
    }

    // The session's entry in sleepers_ stays behind. If it comes due while the session is awake it
    // is ignored; if the session sleeps again by then, it costs one extra look in flushOutboxes.
    void wake(Session& session) {
        session.asleep = false;
        dirty_.push_back(session.peer);
    }

    // Sessions whose RPCs have waited as long as a tick can take are looked at again.
    void wakeOverdue(TimePoint now) {
        while (!sleepers_.empty() && sleepers_.top().first <= now) {
            const PeerId peer = sleepers_.top().second;
            sleepers_.pop();
            auto it = sessions_.find(peer);
            if (it != sessions_.end() && it->second.asleep) wake(it->second);
        }
    }

    void sleep(Session& session) {
        session.asleep = true;
        // Counted from dirtySince and not from now. With a longest wait of 50 ms, an RPC queued at
        // 100 ms is due at 150 ms even if its session is put to sleep at 120 ms.
        sleepers_.emplace(session.dirtySince + cadence_.longestWait(), session.peer);
    }

    // Records wait while their room's tick is not all in; RPCs wait for the next tick of a
    // room that streams, or as long as a tick can take when none comes.
    bool waitsForRoomTick(const Session& session, TimePoint now) const {
        if (session.urgent || session.room == nullptr) return false;
        const bool reliable = session.outbox.holdsReliable();
        // With RPCs kept off the tick, anything reliable in the outbox sends all of it at the next
        // flush.
        if (!config_.rpcsOnTick && reliable) return false;
        const Room& room = *session.room;
        // The room's tick is under way but not all in, so records wait for the rest of it, and
        // RPCs wait with them to share the packet.
        if (cadence_.holding(room, now)) return true;
        // No tick is being held now. Records alone can go, and so can RPCs in a room that does not
        // stream, where no tick would come to carry them.
        if (!config_.rpcsOnTick || !reliable || !cadence_.streaming(room, now)) return false;
        // RPCs leave with a tick being released or when their time is up: with a longest wait of
        // 50 ms, an outbox dirty for 30 ms stays and one dirty for 50 ms goes.
        return !cadence_.releasing(room, now) && now - session.dirtySince < cadence_.longestWait();
    }

    PeerSender sendTo(PeerId peer) { return PeerSender{transport_, peer}; }

    // One pass over dirty_ that compacts it in place. Sessions whose room is mid-tick stay listed
    // for the next flush; the others drop out because they were sent, put to sleep or are gone.
    void flushOutboxes() {
        const TimePoint now = clock_.now();
        // Comes first, as it adds to dirty_ the sessions this pass has to look at.
        wakeOverdue(now);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < dirty_.size(); ++i) {
            const PeerId peer = dirty_[i];
            auto it = sessions_.find(peer);
            // Entries can be stale: the session may have been erased since, or already sent
            // earlier in this pass.
            if (it == sessions_.end() || !it->second.dirty || it->second.asleep) continue;
            Session& session = it->second;
            if (waitsForRoomTick(session, now)) {
                if (session.room != nullptr && cadence_.holding(*session.room, now)) {
                    // kept never runs ahead of i, so this does not overwrite an entry still to be
                    // read.
                    dirty_[kept++] = peer;
                } else {
                    sleep(session);
                }
                continue;
            }
            stats_.packetsOut += session.outbox.flush(sendTo(peer));
            session.dirty = false;
            session.urgent = false;
        }
        dirty_.resize(kept);
        // Left until after the loop, so that sessions of one room get the same answers from the
        // cadence within a pass.
        cadence_.releaseDue(now);
    }

    void tellPhase(Session& session, const Room& room) {
        if (!cadence_.enabled()) return;
        // The client is told a delay and not a time, so the two clocks need not agree.
        const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(
            cadence_.delayToNextTick(room, clock_.now()));
        send(session, Channel::Reliable,
             msg::StreamPhase{static_cast<std::uint32_t>(delay.count())});
    }

    void rephaseWhenDue() {
        for (const Room* room : cadence_.dueForRephase(clock_.now())) {
            for (const auto& [actor, peer] : room->members()) {
                // The session of an away member was erased, so the lookup passes it over.
                if (auto it = sessions_.find(peer); it != sessions_.end())
                    tellPhase(it->second, *room);
            }
        }
    }

    // Validate-and-drop: count it, and log it unless this peer has used up its lines.
    void complain(Session& session, const std::string& what) {
        // A complaint costs the peer its message or packet, not its connection.
        ++stats_.dropped;
        std::uint64_t held = 0;
        if (!session.complaints.admit(clock_.now(), held)) return;
        log_->warn("dropped from peer {} ('{}'): {}{}", session.peer, session.nickname, what,
                   heldBackNote(held));
    }

    // Members are built in this order: config_ and clock_ have to come before the limiters, away_
    // and cadence_, which read them while being built. The transport, clock, services and
    // placement are not owned and must outlive the server.
    ServerTransport& transport_;
    ServerConfig config_;
    std::shared_ptr<spdlog::logger> log_;
    const Clock& clock_;
    // This and placement_ may be null: without services each request is answered with a refusal,
    // and without a placement the server matches players among its own rooms only.
    const ServiceTable* services_;
    RoomPlacement* placement_;
    LineLimiter lifecycleLines_;
    LineLimiter turnedAwayLines_;
    struct TurnedAway {
        std::uint64_t silent = 0;
        std::uint64_t overCap = 0;
    };
    TurnedAway turnedAway_;
    std::unordered_map<PeerId, Session> sessions_;
    std::unordered_map<std::string, std::size_t> peersByAddress_;
    RoomDirectory rooms_;
    AwaySeats away_{config_.limits.rejoinWindow, config_.limits.maxHeldBytes};
    // Without coalescing messages leave at once and no outbox ever waits, so the cadence gets a
    // period of zero.
    StreamCadence cadence_{config_.coalesce ? config_.streamPeriod : Duration{0},
                           config_.streamHold, config_.rephaseInterval, clock_.now()};
    PrivateRooms privateRooms_;
    CodeTries codeTries_;
    // Sessions past their hello, the number maxClients limits; sessions_ also holds newcomers who
    // have yet to say it.
    std::size_t admitted_ = 0;
    struct Newcomer {
        PeerId peer;
        TimePoint deadline;
    };
    std::deque<Newcomer> awaitingHello_;
    ServerStats lastStats_;
    TimePoint lastStatsAt_{};
    // Peers to look at in the next flush, by id and not by pointer because a session can be erased
    // before then.
    std::vector<PeerId> dirty_;
    using Sleeper = std::pair<TimePoint, PeerId>;
    // std::greater puts the earliest time on top, so wakeOverdue can stop at the first one that
    // lies ahead.
    std::priority_queue<Sleeper, std::vector<Sleeper>, std::greater<>> sleepers_;
    // Refilled by each packet and walked while its messages are dispatched, so a handler must not
    // bring about another onPacket.
    std::vector<DecodedMessage> decoded_;
    std::vector<std::uint8_t> scratch_;
    ServerStats stats_;
};

Server::Server(ServerTransport& transport, ServerConfig config, ServerDependencies deps)
    : core_(std::make_unique<Core>(transport, std::move(config), std::move(deps))) {}

// Defined here, where Core is complete, as the unique_ptr needs the full type to delete it.
Server::~Server() = default;

void Server::step() {
    core_->step();
}

// Steps once a tick until a stop is requested, or for maxSteps steps if that is not zero. A stop
// is noticed only between steps, so it can take a step and a sleep to act. The pace follows the
// steady clock, whatever clock the server was given.
void Server::run(std::stop_token stop, std::uint64_t maxSteps) {
    auto next = std::chrono::steady_clock::now();
    for (std::uint64_t steps = 0; !stop.stop_requested() && (maxSteps == 0 || steps < maxSteps);
         ++steps) {
        core_->step();
        next += core_->tick();
        const auto now = std::chrono::steady_clock::now();
        // Each deadline is a tick after the last one, so small delays do not add up: with a 10 ms
        // tick, a step of 3 ms sleeps for the other 7. After an overrun the schedule starts again
        // from now, and the missed steps are not made up in a rush.
        if (next < now) next = now;
        std::this_thread::sleep_until(next);
    }
}

ServerStats Server::stats() const {
    return core_->stats();
}

Duration Server::tick() const {
    return core_->tick();
}

}  // namespace net
