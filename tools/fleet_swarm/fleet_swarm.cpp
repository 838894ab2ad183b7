/*
 * Keeps many matchmaking clients running on a few threads. runSwarm() deals the players into
 * crews, and one thread steps each crew about thirty times a second. A player's frame() first
 * services its client, whose listener callbacks only record what happened, and then acts on that:
 * start over, wait, ask for a room or play. All players share the connector and the atomic tally.
 */
#include "fleet_swarm.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include <spdlog/spdlog.h>

#include "net/client.hpp"
#include "net/enet_connector.hpp"
#include "soak_tally.hpp"

namespace fleet_swarm {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::milliseconds(33);
constexpr auto kRpcInterval = std::chrono::milliseconds(500);
constexpr double kRecordsPerSecond = 10.0;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

class FighterRecord final : public net::ObjectHandler {
  public:
    explicit FighterRecord(net::Client& client) : client_(client) {}
    void onSpawned(const net::NetworkObject& object) override {
        for (const net::ViewId v : object.views)
            client_.registerRpc(v, "hitPlayerRPC", {net::ValueType::Int, net::ValueType::Int});
    }
    void onDestroyed(net::ViewId) override {}
    void onRpc(const net::RpcCall&) override {}
    void onStream(net::ViewId, net::StreamReader&) override {}
    void writeStream(net::ViewId, net::StreamWriter& record) override {
        // Both values come from one counter, raised once per record: at 123 they are 2.3 and 3.
        record.write(static_cast<float>(tick_ % 100) * 0.1f);
        record.write(std::int32_t{static_cast<std::int32_t>(tick_++ % 10)});
    }

  private:
    net::Client& client_;
    std::uint64_t tick_ = 0;
};

class Player final : public net::ClientListener {
  public:
    Player(const SwarmOptions& options, int index, net::Connector& connector, SwarmTally& tally,
           std::shared_ptr<spdlog::logger> log)
        : options_(options), index_(index), connector_(connector), tally_(tally), log_(log) {
        start();
    }
    ~Player() override { countPlaying(false); }

    void frame(Clock::time_point now, std::mt19937& random) {
        client_->service();
        // Restarting waits until service() has returned, because start() destroys the client that
        // service() runs in. The new client is first serviced in the next frame.
        if (restart_) return start();
        // The wait is chosen here because the callbacks have neither the time nor the generator. A
        // random 100 to 1000 ms keeps refused clients from all asking again at once.
        if (failed_) {
            failed_ = false;
            retryAt_ = now + std::chrono::milliseconds(
                                 std::uniform_int_distribution<int>(100, 1000)(random));
        }
        if (client_->isInLobby() && !asked_ && now >= retryAt_) {
            asked_ = true;
            client_->joinRandomOrCreateRoom({static_cast<std::uint8_t>(options_.roomSize)});
        }
        if (client_->isInRoom()) play(now);
    }

    void onConnectedToMaster() override { asked_ = false; }
    void onJoinRandomFailed(std::int16_t, std::string_view) override { refused(); }
    void onCreateRoomFailed(std::int16_t, std::string_view) override { refused(); }
    void onJoinedRoom() override {
        fighter_ = net::kNoView;
        fullSince_.reset();
    }
    void onDisconnected(net::DisconnectCause cause) override {
        if (cause == net::DisconnectCause::DisconnectByClient) return;
        ++tally_.linksLost;
        restart_ = true;  // not here: this runs inside the client's own service()
    }

  private:
    void start() {
        countPlaying(false);
        // The old client is destroyed while the record it was given still lives; the record is
        // replaced only after that.
        client_ =
            std::make_unique<net::Client>(net::ClientDependencies{log_, &clock_, &connector_});
        record_ = std::make_unique<FighterRecord>(*client_);
        client_->setObjectHandler(record_.get());
        events_ = client_->addListener(*this);
        client_->setNickname("swarm-" + std::to_string(index_));
        client_->setSerialisationRate(kRecordsPerSecond);
        const auto& servers = options_.servers;
        // next_ starts at the player's index, so neighbours begin on different servers and each
        // restart moves one on: with three servers, player 5 uses 5 % 3 = 2, then 0, then 1. The
        // list must not be empty.
        const std::string& server = servers[static_cast<std::size_t>(next_++) % servers.size()];
        client_->connect(net::ClientSettings{server, "brawl-swarm", "1.1"});
        asked_ = true;  // until the lobby is reached
        restart_ = false;
        fighter_ = net::kNoView;
        fullSince_.reset();
    }

    void refused() {
        ++tally_.joinsRefused;
        asked_ = false;
        failed_ = true;
    }

    void play(Clock::time_point now) {
        if (fighter_ == net::kNoView) {
            if (auto spawned = client_->spawn({.templateName = "Fighter"}))
                fighter_ = spawned->root();
        }
        // At 33 ms a frame, 500 ms have passed only at the sixteenth frame, so calls go out about
        // 528 ms apart.
        if (fighter_ != net::kNoView && now - lastRpc_ >= kRpcInterval) {
            lastRpc_ = now;
            client_->rpc(fighter_, "hitPlayerRPC", {std::int32_t{2}, std::int32_t{fighter_}});
        }
        const bool full = static_cast<int>(client_->playerCount()) == options_.roomSize;
        // Entered once per room, so later departures do not restart the clock. Each member adds
        // itself to playing but only the master counts the match: a room of four adds 4 and 1.
        if (!fullSince_ && full) {
            fullSince_ = now;
            countPlaying(true);
            if (client_->isMasterClient()) {
                client_->setRoomOpen(false);
                ++tally_.matchesMade;
            }
        }
        if (fullSince_ && seconds(now - *fullSince_) >= options_.matchSeconds) {
            // Off to the next match, through whichever server comes next.
            events_ = {};
            client_->disconnect();
            start();
        }
    }

    // playing_ remembers whether this player is in the shared count, so start() and the destructor
    // can call this at any time without subtracting twice.
    void countPlaying(bool playing) {
        if (playing == playing_) return;
        playing_ = playing;
        tally_.playing += playing ? 1 : -1;
    }

    const SwarmOptions& options_;
    int index_;
    net::Connector& connector_;
    SwarmTally& tally_;
    std::shared_ptr<spdlog::logger> log_;
    net::SteadyClock clock_;
    std::unique_ptr<net::Client> client_;
    std::unique_ptr<FighterRecord> record_;
    net::Subscription events_;
    int next_ = index_;
    bool asked_ = true;
    bool failed_ = false;
    bool restart_ = false;
    bool playing_ = false;
    Clock::time_point retryAt_{};
    net::ViewId fighter_ = net::kNoView;
    std::optional<Clock::time_point> fullSince_;
    Clock::time_point lastRpc_{};
};

void runCrew(std::vector<std::unique_ptr<Player>>& crew, std::uint64_t seed, std::stop_token stop) {
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    auto next = Clock::now();
    while (!stop.stop_requested()) {
        const auto now = Clock::now();
        for (auto& p : crew) p->frame(now, random);
        // If a pass due at 33 ms starts at 100, next becomes max(66, 100) = 100: missed passes are
        // dropped, not made up in a burst.
        next = std::max(next + kFrame, now);
        std::this_thread::sleep_until(next);
    }
}

}  // namespace

void runSwarm(const SwarmOptions& options, SwarmTally& tally, std::stop_token stop) {
    // The clients' lines are counted, not written: 1,200 clients' warnings would drown the
    // demonstration's own lines.
    auto log = std::make_shared<spdlog::logger>(
        "swarm", std::make_shared<soak::ErrorCounter>(tally.errorLines));
    net::EnetConnector connector(log);
    const auto threads = static_cast<std::size_t>(options.threads);
    std::vector<std::vector<std::unique_ptr<Player>>> crews(threads);
    for (int i = 0; i < options.clients; ++i)
        crews[static_cast<std::size_t>(i) % threads].push_back(
            std::make_unique<Player>(options, i, connector, tally, log));
    // Declared last so that it is destroyed first: on return the threads are joined while the
    // crews and the connector still exist. The loops watch the caller's token, not the threads'
    // own, so this function returns only after the caller asks it to stop.
    std::vector<std::jthread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back(
            [&crews, &options, t, stop] { runCrew(crews[t], options.seed + t, stop); });
    }
}

}  // namespace fleet_swarm
