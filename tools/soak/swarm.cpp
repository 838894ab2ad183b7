/*
 * Drives many protocol clients from a few threads, with the clients split into crews that a single
 * thread each runs at the frame rate. An honest client asks for a random room, makes one if chance
 * says so, spawns a fighter, trades RPCs and leaves when the full room has played its time. A
 * rogue mixes junk, floods and reconnects with long silence. The network callbacks mostly set
 * flags, and the next steps of frame() act on them. The crews share only the options, the
 * connector, the logs and the atomic tally.
 */
#include "swarm.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "frame_pace.hpp"
#include "net/address.hpp"
#include "net/client.hpp"
#include "net/enet_connector.hpp"
#include "net/enet_transport.hpp"
#include "net/packet_codec.hpp"

namespace soak {

namespace {

constexpr double kRpcInterval = 0.5;  // seconds between a fighter's RPCs, about a punch's
constexpr int kFloodPackets = 400;
// A template: start() copies it and fills in the server's address.
const net::ClientSettings kSoakPool{"", "brawl-soak", "1.1"};

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The scene side of one honest client: a fighter's record (position-sized floats and a health
// int), and the RPC the fighters trade.
class FighterBridge final : public net::ObjectHandler {
  public:
    explicit FighterBridge(net::Client& client) : client_(client) {}
    std::uint64_t recordsIn = 0;

    // The two ints declared here must match the two that playInRoom() sends.
    void onSpawned(const net::NetworkObject& object) override {
        for (const net::ViewId v : object.views)
            client_.registerRpc(v, "hitPlayerRPC", {net::ValueType::Int, net::ValueType::Int});
    }
    void onDestroyed(net::ViewId) override {}
    void onRpc(const net::RpcCall&) override {}
    void onStream(net::ViewId, net::StreamReader&) override { ++recordsIn; }
    // The values change from record to record: tick 0 writes 0.0 and health 10, tick 25 writes 2.5
    // and 5, tick 99 writes 9.9 and 1. The increment sits in the second write so that both use the
    // same tick.
    void writeStream(net::ViewId, net::StreamWriter& record) override {
        record.write(static_cast<float>(tick_ % 100) * 0.1f);
        record.write(std::int32_t{10 - static_cast<std::int32_t>(tick_++ % 10)});
    }

  private:
    net::Client& client_;
    std::uint64_t tick_ = 0;
};

// One honest member: lobby, room, a match of `matchSeconds` once the room is full, then again.
class Honest final : public net::ClientListener {
  public:
    Honest(const SwarmOptions& options, int index, net::Connector& connector, Tally& tally,
           std::shared_ptr<spdlog::logger> log)
        : options_(options), index_(index), connector_(connector), tally_(tally), log_(log) {
        start();
    }

    // service() comes first because it runs the callbacks whose flags the rest of the frame reads.
    // A restart or a churn replaces the client, so both end the frame there.
    void frame(Clock::time_point now, std::mt19937& random) {
        client_->service();
        if (restart_) return start();
        // The chance per second is scaled to one frame: 0.01 a second becomes about 0.00017, or
        // one frame in 6000.
        if (std::bernoulli_distribution(options_.churnPerSecond * seconds(kFrame))(random))
            return churn();
        if (joinFailed_) settleAfterFailedJoin(now, random);
        // asked_ stays set from the request until it fails or the room is left, so one client has
        // no two requests under way.
        if (client_->isInLobby() && !asked_ && now >= retryAt_) ask();
        if (client_->isInRoom()) playInRoom(now);
    }

    // net::ClientListener
    void onConnectedToMaster() override {
        // start() clears counted_, so a client that drops and rejoins is counted again, but a
        // repeated callback on the same connection is not.
        if (!counted_) ++tally_.connections;
        counted_ = true;
    }
    // asked_ stays set here; settleAfterFailedJoin() decides in the same frame whether to make a
    // room or look again.
    void onJoinRandomFailed(std::int16_t, std::string_view) override { joinFailed_ = true; }
    void onCreateRoomFailed(std::int16_t, std::string_view) override { asked_ = false; }
    // The fighter and the full-room time belong to the previous room, so both are cleared for the
    // new one.
    void onJoinedRoom() override {
        fighter_ = net::kNoView;
        fullSince_.reset();
    }
    void onLeftRoom() override { asked_ = false; }
    void onDisconnected(net::DisconnectCause cause) override {
        // An end the client asked for itself is not a refusal; any other cause is counted and
        // leads to a restart.
        if (cause == net::DisconnectCause::DisconnectByClient) return;
        ++tally_.refusals;
        restart_ = true;  // not here: this runs inside the client's own service()
    }

  private:
    // Used for the first connection and for each one after it. The old client is replaced while
    // the old bridge still exists, because the client holds a plain pointer to that bridge as its
    // handler.
    void start() {
        client_ =
            std::make_unique<net::Client>(net::ClientDependencies{log_, &clock_, &connector_});
        bridge_ = std::make_unique<FighterBridge>(*client_);
        client_->setObjectHandler(bridge_.get());
        events_ = client_->addListener(*this);
        client_->setNickname("soak-" + std::to_string(index_));
        client_->setSerialisationRate(10.0);
        auto settings = kSoakPool;
        settings.serverAddress = options_.server;
        client_->connect(settings);
        // These flags described the old connection; a leftover asked_ would keep the new client
        // from asking for a room.
        asked_ = false;
        counted_ = false;
        restart_ = false;
        joinFailed_ = false;
    }

    // Clients that all find no room at once would each make one and never meet: one in four
    // makes a room, the others look again a little later.
    void settleAfterFailedJoin(Clock::time_point now, std::mt19937& random) {
        joinFailed_ = false;
        // asked_ is left set on this path, so the client does not look for another room while its
        // own is being made.
        if (std::bernoulli_distribution(1.0 / kRoomSize)(random)) {
            client_->createRoom("", net::RoomOptions{kRoomSize});
            return;
        }
        // Lets frame() ask again, but only after a random 0.2 to 1.5 s, which spreads the retries
        // of clients that failed together.
        asked_ = false;
        retryAt_ =
            now + std::chrono::milliseconds(std::uniform_int_distribution<int>(200, 1500)(random));
    }

    void ask() {
        asked_ = true;
        client_->joinRandomRoom();
    }

    void churn() {
        ++tally_.churned;
        // Only a member of a room that has been full cuts a play short; leaving the lobby or a
        // half-empty room adds just to churned.
        if (fullSince_) ++tally_.memberPlaysCut;
        // The subscription on the old client is given up before the disconnect; start() takes a
        // new one on the new client.
        events_ = {};
        client_->disconnect();
        start();
    }

    void playInRoom(Clock::time_point now) {
        // If the spawn fails the fighter stays unset, so the next frame tries again and no RPC is
        // sent until then.
        if (fighter_ == net::kNoView) {
            if (auto spawned = client_->spawn({.templateName = "Fighter"}))
                fighter_ = spawned->root();
        }
        if (fighter_ != net::kNoView && seconds(now - lastRpc_) >= kRpcInterval) {
            lastRpc_ = now;
            client_->rpc(fighter_, "hitPlayerRPC", {std::int32_t{2}, std::int32_t{fighter_}});
        }
        // Set once, when the fourth member is seen. A member leaving later does not reset it, so
        // the play time runs on from that moment.
        if (!fullSince_ && client_->playerCount() == kRoomSize) fullSince_ = now;
        if (fullSince_ && seconds(now - *fullSince_) >= options_.matchSeconds) {
            // Every member counts its own play; a match is a room's worth of plays. (Counting by
            // one member undercounts: rooms outlive their first members as leavers are replaced.)
            ++tally_.memberPlaysDone;
            // Cleared before leaving, so that a further frame in this room cannot count the same
            // play twice.
            fullSince_.reset();
            client_->leaveRoom();
        }
    }

    const SwarmOptions& options_;
    int index_;
    net::Connector& connector_;
    Tally& tally_;
    std::shared_ptr<spdlog::logger> log_;
    // The client gets a pointer to this clock, so it is declared first and destroyed after the
    // client.
    net::SteadyClock clock_;
    std::unique_ptr<net::Client> client_;
    std::unique_ptr<FighterBridge> bridge_;
    net::Subscription events_;
    bool asked_ = false;
    bool counted_ = false;
    bool restart_ = false;
    bool joinFailed_ = false;
    Clock::time_point retryAt_{};
    net::ViewId fighter_ = net::kNoView;
    std::optional<Clock::time_point> fullSince_;
    Clock::time_point lastRpc_{};
};

// A client that speaks the protocol badly: junk bytes, floods, silence, and back again.
class Rogue final : public net::ClientTransportHandler {
  public:
    // Half the rogues give a nickname the server refuses, and keep coming back.
    Rogue(const net::HostAndPort& server, int index, Tally& tally,
          std::shared_ptr<spdlog::logger> log)
        : server_(server),
          nickname_(index % 2 == 0 ? "rogue" : "rogue\x1B[2J"),
          tally_(tally),
          log_(std::move(log)) {
        reconnect();
    }

    // Polling comes first, and a lost link is replaced only afterwards, because reconnect()
    // destroys the link that poll() would still be running in. Nothing is sent until up_ is set.
    void frame(std::mt19937& random) {
        if (link_) link_->poll(*this);
        if (lost_ || !link_) reconnect();
        if (!up_) return;
        // Out of 1000 values, 20 send junk, 2 flood, 2 reconnect and the other 976 do nothing. At
        // 60 frames a second that is about 1.2 junk packets a second and a flood every 8 seconds
        // or so.
        const int act = std::uniform_int_distribution<int>(0, 999)(random);
        if (act < 20)
            sendJunk(random);
        else if (act < 22)
            flood();
        else if (act < 24)
            reconnect();
        // The reconnect above can fail and leave no link.
        if (link_) link_->flush();
    }

    void onConnected() override {
        up_ = true;
        std::vector<std::uint8_t> hello;
        net::WireWriter out(hello);
        net::encodeMessage(
            out, net::msg::Hello{net::msg::kProtocolVersion, "brawl-soak", "1.1", nickname_});
        link_->send(net::Channel::Reliable, hello);
    }
    void onDisconnected(net::LinkLoss) override {
        up_ = false;
        lost_ = true;  // reconnected after the poll that reports it
    }
    void onPacket(net::Channel, std::span<const std::uint8_t>) override {}

  private:
    // Clearing up_ here keeps the rule that up_ implies a link, which sendJunk() and flood() rely
    // on when they use link_ unchecked. If the link cannot be opened it stays null and the next
    // frame() tries again.
    void reconnect() {
        if (link_) link_->disconnect();
        up_ = false;
        lost_ = false;
        auto opened = net::EnetClientTransport::connect(server_.host, server_.port, {}, log_);
        link_ = opened ? std::move(*opened) : nullptr;
    }
    void sendJunk(std::mt19937& random) {
        std::vector<std::uint8_t> junk(std::uniform_int_distribution<std::size_t>(1, 3000)(random));
        for (auto& b : junk) b = static_cast<std::uint8_t>(random());
        link_->send(random() % 2 == 0 ? net::Channel::Reliable : net::Channel::Unreliable, junk);
        ++tally_.junkPackets;
    }
    void flood() {
        // The message is nothing but its kind byte, a known kind, so the load comes from the
        // number of packets and not from their content.
        const std::vector<std::uint8_t> join{net::kindOf<net::msg::JoinRandom>()};
        for (int i = 0; i < kFloodPackets; ++i) link_->send(net::Channel::Unreliable, join);
        tally_.floodPackets += kFloodPackets;
    }

    net::HostAndPort server_;
    std::string nickname_;
    Tally& tally_;
    std::shared_ptr<spdlog::logger> log_;
    std::unique_ptr<net::ClientTransport> link_;
    bool up_ = false;
    bool lost_ = false;
};

struct Crew {
    std::vector<std::unique_ptr<Honest>> honest;
    std::vector<std::unique_ptr<Rogue>> rogues;
};

// One generator serves the whole crew and is used by this thread alone. All honest clients in a
// pass get the same time. A pass that overruns its frame moves the schedule to now instead of
// being followed by a burst.
void runCrew(Crew& crew, std::uint64_t seed, std::stop_token stop) {
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    auto next = Clock::now();
    while (!stop.stop_requested()) {
        const auto now = Clock::now();
        for (auto& h : crew.honest) h->frame(now, random);
        for (auto& r : crew.rogues) r->frame(random);
        next = std::max(next + kFrame, now);
        std::this_thread::sleep_until(next);
    }
}

}  // namespace

void runSwarm(const SwarmOptions& options, int threads, Tally& tally, std::stop_token stop) {
    auto log = std::make_shared<spdlog::logger>("soak",
                                                std::make_shared<ErrorCounter>(tally.clientErrors));
    // This logger has no sinks, so errors that the rogues bring on themselves stay out of
    // clientErrors, which the honest clients' log feeds.
    auto rogueLog = std::make_shared<spdlog::logger>("rogue", spdlog::sinks_init_list{});
    const auto address = net::parseHostAndPort(options.server);
    if (!address) return;
    net::EnetConnector connector(log);
    // Clients are dealt out in turn: 180 honest ones on 4 threads make 45 a crew. They are built
    // here, before the workers that run them start.
    std::vector<Crew> crews(static_cast<std::size_t>(threads));
    for (int i = 0; i < options.honest; ++i)
        crews[static_cast<std::size_t>(i % threads)].honest.push_back(
            std::make_unique<Honest>(options, i, connector, tally, log));
    for (int i = 0; i < options.rogues; ++i)
        crews[static_cast<std::size_t>(i % threads)].rogues.push_back(
            std::make_unique<Rogue>(*address, i, tally, rogueLog));
    // Declared last so that it is destroyed first: the workers are joined while the crews, the
    // connector and the logs they use still exist.
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&crews, &options, t, stop] {
            runCrew(crews[static_cast<std::size_t>(t)],
                    options.seed + static_cast<std::uint64_t>(t), stop);
        });
    }
}

}  // namespace soak
