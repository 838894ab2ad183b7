#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/memory_network.hpp"
#include "net/server.hpp"
#include "recording_device.hpp"
#include "support/room_gathering.hpp"

namespace net::testing {

// A server and its clients on an in-memory network, stepped together by a manual clock.
class RoomLab {
  public:
    explicit RoomLab(ServerConfig config = {}, MemoryNetworkOptions options = {})
        : network(clock, options),
          serverTransport(network.listen("server")),
          server(*serverTransport, config, ServerDependencies{serverLog.logger, &clock, &services}),
          connector(network.connector("server")) {}

    ManualClock clock;
    MemoryNetwork network;
    LogRecorder serverLog{"server", withDebugLines()};
    std::unique_ptr<ServerTransport> serverTransport;
    ServiceTable services;  // what clients may call; a test adds its own
    Server server;
    std::unique_ptr<Connector> connector;
    std::vector<std::unique_ptr<Device>> devices;
    // Devices a test leaves out of stepping, to make them vanish.
    std::vector<Device*> frozen;
    // Anything else to poll every step.
    std::vector<std::function<void()>> pollers;

    Device& add(const std::string& name, const std::string& version = "1.1") {
        devices.push_back(std::make_unique<Device>(name, clock, *connector));
        Device& d = *devices.back();
        d.client.connect(ClientSettings{"", "brawl", version});
        return d;
    }

    // Adds a client and waits until it is in the lobby.
    Device& connected(const std::string& name, const std::string& version = "1.1") {
        Device& d = add(name, version);
        runUntil([&] { return d.client.isInLobby(); });
        return d;
    }

    void step(Duration dt = std::chrono::milliseconds(5)) {
        server.step();
        for (auto& poll : pollers) poll();
        for (auto& d : devices) {
            if (std::find(frozen.begin(), frozen.end(), d.get()) == frozen.end())
                d->client.service();
        }
        clock.advance(dt);
    }

    void run(Duration total, Duration dt = std::chrono::milliseconds(5)) {
        for (Duration t{0}; t < total; t += dt) step(dt);
    }

    // Steps until `done` holds, at most `limit` of simulated time; returns whether it held.
    bool runUntil(const std::function<bool()>& done, Duration limit = std::chrono::seconds(10)) {
        for (Duration t{0}; t < limit; t += std::chrono::milliseconds(5)) {
            if (done()) return true;
            step();
        }
        return done();
    }

    // Creates a room with `first` and lets the others join it at random.
    void gather(Device& first, std::initializer_list<Device*> others, std::uint8_t maxPlayers = 4) {
        test_support::gatherInRoom(*this, first, others, RoomOptions{maxPlayers},
                                   std::chrono::milliseconds(50));
    }
};

}  // namespace net::testing
