// Matchmaking through the fleet's directory over loopback: three room servers sharing a
// redis-server of the bench's own, each stepping on a thread of its own, against one server
// without a directory, in one run.
//
// Prints rooms formed per second when a crowd of clients, spread over the servers, asks for
// a room of four at once (waves; the median wave), and the latency of one join (median and
// p90 of sequential joins): one that makes a room on a server alone, one that makes a room
// through the directory, and one the directory sends to a room on another server (the
// claim, the token, the reconnection and the join there).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include "fleet/fleet_placement.hpp"
#include "fleet/join_tokens.hpp"
#include "fleet/redis_directory.hpp"
#include "net/client.hpp"
#include "net/enet_connector.hpp"
#include "net/enet_transport.hpp"
#include "net/server.hpp"
#include "support/redis_process.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint8_t kRoomSize = 4;
constexpr fleet::FleetKey kBenchKey = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
                                       9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};

struct BenchOptions {
    int rooms = 150;  // per wave
    int waves = 5;
    int joins = 200;  // sequential joins per kind
};

std::shared_ptr<spdlog::logger> quietLogger(const char* name) {
    auto log = std::make_shared<spdlog::logger>(name, spdlog::sinks_init_list{});
    log->set_level(spdlog::level::err);
    return log;
}

net::ServerConfig benchConfig() {
    net::ServerConfig config;
    config.limits.maxPeersPerAddress = 0;  // every client comes from loopback
    return config;
}

// One room server on a thread of its own, in the fleet when given a Redis port.
class BenchServer {
  public:
    BenchServer(const std::string& name, std::optional<std::uint16_t> redisPort)
        : log_(quietLogger(name.c_str())) {
        net::EnetServerOptions options;
        options.maxPeers = net::kEnetMaxPeers;
        auto created = net::EnetServerTransport::create(options, log_);
        if (!created) throw std::runtime_error("no loopback socket");
        transport_ = std::move(*created);
        address = "127.0.0.1:" + std::to_string(transport_->port());
        if (redisPort) {
            fleet::RedisDirectoryOptions d;
            d.redis = {"127.0.0.1", *redisPort};
            directory_ = std::make_unique<fleet::RedisDirectory>(d, log_);
            tokens_ = std::make_unique<fleet::JoinTokens>(kBenchKey);
            placement_ = std::make_unique<fleet::FleetPlacement>(
                *directory_, *tokens_, fleet::ServerEntry{name, address}, log_);
        }
        server_ = std::make_unique<net::Server>(
            *transport_, benchConfig(),
            net::ServerDependencies{log_, &clock_, nullptr, placement_.get()});
        thread_ = std::jthread([this](std::stop_token stop) { server_->run(stop); });
    }
    ~BenchServer() {
        thread_.request_stop();
        thread_.join();
    }

    std::string address;

  private:
    std::shared_ptr<spdlog::logger> log_;
    net::SteadyClock clock_;
    std::unique_ptr<net::EnetServerTransport> transport_;
    std::unique_ptr<fleet::RedisDirectory> directory_;
    std::unique_ptr<fleet::JoinTokens> tokens_;
    std::unique_ptr<fleet::FleetPlacement> placement_;
    std::unique_ptr<net::Server> server_;
    std::jthread thread_;
};

// Clients on the bench's thread, each with a connection of its own.
class Crowd {
  public:
    explicit Crowd(net::Connector& connector) : connector_(connector) {}

    net::Client& add(const std::string& server) {
        clients_.push_back(
            std::make_unique<net::Client>(net::ClientDependencies{log_, &clock_, &connector_}));
        net::Client& c = *clients_.back();
        c.setNickname("bench-" + std::to_string(clients_.size()));
        c.connect(net::ClientSettings{server, "brawl-bench", "1.1"});
        return c;
    }

    template <class Done>
    bool serviceUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(30)) {
        const auto end = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > end) return false;
            service();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }

    void service() {
        for (auto& c : clients_) c->service();
    }

    bool all(bool (*test)(const net::Client&)) const {
        return std::all_of(clients_.begin(), clients_.end(),
                           [test](const auto& c) { return test(*c); });
    }

    std::size_t count(bool (*test)(const net::Client&)) const {
        return static_cast<std::size_t>(std::count_if(clients_.begin(), clients_.end(),
                                                      [test](const auto& c) { return test(*c); }));
    }

    void clear() {
        for (auto& c : clients_) c->disconnect();
        for (auto& c : clients_) c->service();
        clients_.clear();
    }

  private:
    net::Connector& connector_;
    std::shared_ptr<spdlog::logger> log_ = quietLogger("crowd");
    net::SteadyClock clock_;
    std::vector<std::unique_ptr<net::Client>> clients_;
};

bool inFullRoom(const net::Client& c) {
    return c.isInRoom() && c.playerCount() == kRoomSize;
}
bool inAnyRoom(const net::Client& c) {
    return c.isInRoom();
}
bool inLobby(const net::Client& c) {
    return c.isInLobby();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
double p90(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() * 9 / 10];
}

struct Wave {
    double roomsPerSecond = 0;
    std::size_t splitClients = 0;  // in rooms left short: servers that made a room at once
};

// Rooms of four formed per second when rooms*4 clients spread over `servers` ask at once:
// until every client is in a room and the full rooms stopped growing for a while.
Wave wave(net::Connector& connector, const std::vector<std::string>& servers, int rooms) {
    Crowd crowd(connector);
    std::vector<net::Client*> clients;
    for (int i = 0; i < rooms * kRoomSize; ++i)
        clients.push_back(&crowd.add(servers[static_cast<std::size_t>(i) % servers.size()]));
    if (!crowd.serviceUntil([&] { return crowd.all(inLobby); }))
        throw std::runtime_error("the crowd did not connect");
    const auto start = Clock::now();
    for (net::Client* c : clients) c->joinRandomOrCreateRoom({kRoomSize});
    std::size_t full = 0;
    auto lastFull = start;
    const bool settled = crowd.serviceUntil([&] {
        const std::size_t now = crowd.count(inFullRoom);
        if (now != full) {
            full = now;
            lastFull = Clock::now();
        }
        return crowd.all(inAnyRoom) && Clock::now() - lastFull > std::chrono::milliseconds(300);
    });
    if (!settled) throw std::runtime_error("the crowd did not reach its rooms");
    const double seconds = std::chrono::duration<double>(lastFull - start).count();
    crowd.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the rooms close
    return Wave{static_cast<double>(full / kRoomSize) / seconds, clients.size() - full};
}

// Milliseconds from asking for a room to being in it, one client at a time on `from`; with
// an anchor client holding an open room on `anchor`, the join lands there.
std::vector<double> joinTimes(net::Connector& connector, const std::string& from,
                              const std::string& anchor, int joins) {
    Crowd hold(connector);
    if (!anchor.empty()) {
        net::Client& a = hold.add(anchor);
        hold.serviceUntil([&] { return a.isInLobby(); });
        a.createRoom("", {255});
        hold.serviceUntil([&] { return a.isInRoom(); });
    }
    std::vector<double> times;
    for (int i = 0; i < joins; ++i) {
        Crowd one(connector);
        net::Client& c = one.add(from);
        one.serviceUntil([&] { return c.isInLobby(); });
        const auto start = Clock::now();
        c.joinRandomOrCreateRoom({kRoomSize});
        one.serviceUntil([&] {
            hold.service();
            return c.isInRoom();
        });
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        one.clear();
    }
    hold.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return times;
}

void printJoins(const char* what, const std::vector<double>& times) {
    std::printf("  %-46s median %6.2f ms, p90 %6.2f ms\n", what, median(times), p90(times));
}

}  // namespace

int main(int argc, char** argv) {
    BenchOptions o;
    CLI::App app{"bench_fleet_matchmaking: matchmaking through the fleet's directory"};
    app.allow_extras();  // scripts/bench.sh's Google Benchmark flags mean nothing here
    app.add_option("--rooms", o.rooms, "Rooms of four a wave forms")->check(CLI::Range(1, 900));
    app.add_option("--waves", o.waves, "Waves measured")->check(CLI::Range(1, 100));
    app.add_option("--joins", o.joins, "Sequential joins per kind")->check(CLI::Range(1, 10'000));
    CLI11_PARSE(app, argc, argv);

    test_support::RedisProcess redis;
    BenchServer alone("alone", std::nullopt);
    std::vector<std::unique_ptr<BenchServer>> fleet;
    std::vector<std::string> fleetAddresses;
    for (const char* name : {"east", "west", "north"}) {
        fleet.push_back(std::make_unique<BenchServer>(name, redis.port()));
        fleetAddresses.push_back(fleet.back()->address);
    }
    net::EnetConnector connector(quietLogger("connector"));

    std::vector<double> aloneWaves;
    std::vector<double> fleetWaves;
    std::size_t split = 0;
    for (int w = 0; w < o.waves; ++w) {
        aloneWaves.push_back(wave(connector, {alone.address}, o.rooms).roomsPerSecond);
        const Wave through = wave(connector, fleetAddresses, o.rooms);
        fleetWaves.push_back(through.roomsPerSecond);
        split += through.splitClients;
    }
    std::printf("rooms of four formed per second, %d clients asking at once (median of %d waves)\n",
                o.rooms * kRoomSize, o.waves);
    std::printf("  one server, no directory:                      %8.0f\n", median(aloneWaves));
    std::printf("  three servers through the directory:           %8.0f\n", median(fleetWaves));
    std::printf("  clients left in rooms short of four (all waves): %zu of %d\n", split,
                o.waves * o.rooms * kRoomSize);

    const auto aloneJoins = joinTimes(connector, alone.address, "", o.joins);
    const auto fleetJoins = joinTimes(connector, fleetAddresses[0], "", o.joins);
    const auto redirected = joinTimes(connector, fleetAddresses[0], fleetAddresses[1], o.joins);
    std::printf("one join, from asking to being in the room (%d joins each)\n", o.joins);
    printJoins("makes a room, one server, no directory:", aloneJoins);
    printJoins("makes a room through the directory:", fleetJoins);
    printJoins("sent to a room on another server:", redirected);
    std::printf("  added by the directory: %.2f ms; by a redirect: %.2f ms (medians)\n",
                median(fleetJoins) - median(aloneJoins), median(redirected) - median(aloneJoins));
    return 0;
}
