/*
 * Builds a small fleet inside one test process: room servers on loopback UDP, one Redis process
 * they share, and clients that connect to them. Servers use the same key, so a token issued by one
 * is accepted by another. The test's thread drives servers and clients through step, so tests wait
 * with runUntil or run instead of sleeping, which would leave both sides standing still.
 */
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fleet/fleet_placement.hpp"
#include "fleet/join_tokens.hpp"
#include "fleet/redis_directory.hpp"
#include "net/enet_connector.hpp"
#include "net/enet_transport.hpp"
#include "net/server.hpp"
#include "recording_device.hpp"
#include "support/real_time_steps.hpp"
#include "support/redis_process.hpp"

namespace fleet::testing {

using net::testing::Device;
using test_support::LogRecorder;
using test_support::withDebugLines;

inline constexpr FleetKey kTestKey = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                      12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                      23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// The matchmaking pool of the labs' clients: application id and version.
inline const std::string kPool = std::string("brawl") + '\x1f' + "1.1";

// Directory timings short enough for a test to see entries expire and Redis come back.
inline RedisDirectoryOptions quickDirectory(std::uint16_t port) {
    RedisDirectoryOptions o;
    o.redis = HostPort{"127.0.0.1", port};
    // Refreshing every 100 ms renews an entry several times within its 400 ms life, so one late
    // refresh does not drop a live server.
    o.ttl = std::chrono::milliseconds(400);
    o.refresh = std::chrono::milliseconds(100);
    o.backoffFirst = std::chrono::milliseconds(50);
    // Keeps the longest retry delay far below the 3 s that runUntil allows by default.
    o.backoffLongest = std::chrono::milliseconds(200);
    return o;
}

// One room server of the fleet over real UDP on loopback, with its directory and tokens.
struct FleetServer {
    FleetServer(const std::string& name, std::uint16_t redisPort, const net::Clock& clock)
        : log(name, withDebugLines(512)),
          directory(quickDirectory(redisPort), log.logger),
          tokens(kTestKey) {
        // The order of these steps matters: the port is known once the transport exists, the
        // placement needs the address made from it, and the server needs both transport and
        // placement.
        auto created = net::EnetServerTransport::create(net::EnetServerOptions{}, log.logger);
        if (!created) throw std::runtime_error("no loopback socket for a test server");
        transport = std::move(*created);
        address = "127.0.0.1:" + std::to_string(transport->port());
        placement = std::make_unique<FleetPlacement>(directory, tokens, ServerEntry{name, address},
                                                     log.logger);
        server = std::make_unique<net::Server>(
            *transport, net::ServerConfig{},
            net::ServerDependencies{log.logger, &clock, nullptr, placement.get()});
    }

    // Members are destroyed from last to first, so the server goes before the placement and
    // transport it uses, and the placement before the directory and tokens. Keep this order when
    // adding members.
    LogRecorder log;
    RedisDirectory directory;
    JoinTokens tokens;
    std::unique_ptr<net::EnetServerTransport> transport;
    std::string address;
    std::unique_ptr<FleetPlacement> placement;
    std::unique_ptr<net::Server> server;
};

// Servers sharing one Redis of their own, and clients, all stepped from the test's thread.
class FleetLab {
  public:
    // Redis, the clock and the connector are declared ahead of the servers and devices that use
    // them, and so outlive them.
    test_support::RedisProcess redis;
    net::SteadyClock clock;
    LogRecorder clientLog{"connector", withDebugLines()};
    net::EnetConnector connector{clientLog.logger};
    // Held by pointer so that the references handed out by addServer and connected stay valid when
    // the vectors grow.
    std::vector<std::unique_ptr<FleetServer>> servers;
    std::vector<std::unique_ptr<Device>> devices;

    FleetServer& addServer(const std::string& name) {
        servers.push_back(std::make_unique<FleetServer>(name, redis.port(), clock));
        return *servers.back();
    }

    Device& connected(const std::string& name, const FleetServer& to) {
        devices.push_back(std::make_unique<Device>(name, clock, connector));
        Device& d = *devices.back();
        d.client.connect(net::ClientSettings{to.address, "brawl", "1.1"});
        runUntil([&] { return d.client.isInLobby(); });
        return d;
    }

    void step() {
        for (auto& s : servers) s->server->step();
        for (auto& d : devices) d->client.service();
        // Gives the network and the Redis process time to work and keeps the waiting loops from
        // spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The condition may do work of its own; tests poll hand-made clients in it, which step does
    // not know about.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
        return test_support::stepUntil(*this, done, limit);
    }

    void run(std::chrono::milliseconds total) { test_support::stepFor(*this, total); }
};

}  // namespace fleet::testing
