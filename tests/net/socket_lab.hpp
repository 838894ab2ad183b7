/*
 * Builds a server on its transport and adds devices that reach it through one shared connector.
 * Nothing moves unless the test steps: step() runs the server once and then the devices that are
 * not frozen, and the waiting methods repeat it. Time is the real clock's, so limits and pauses
 * are wall-clock time. A test usually connects its devices, gathers them in a room, acts on one
 * client and then polls with runUntil() for what the others see.
 */
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/enet_connector.hpp"
#include "net/enet_transport.hpp"
#include "net/server.hpp"
#include "recording_device.hpp"
#include "support/room_gathering.hpp"

namespace net::testing {

// A server and its clients over real UDP sockets on loopback, all stepped from the test's
// thread. The server listens on an ephemeral port.
class SocketLab {
  public:
    explicit SocketLab(ServerConfig config = {}, EnetLimits limits = {}, std::size_t hosts = 1) {
        EnetServerOptions options;
        options.hosts = hosts;
        // The transport's tables are sized from the server's own limits, so a test that changes
        // maxClients changes both together.
        options.maxPeers = peerTableFor(config.limits.maxClients);
        options.maxPeersPerAddress = peersPerAddressFor(config.limits.maxPeersPerAddress);
        options.limits = limits;
        auto created = EnetServerTransport::create(options, serverLog.logger);
        if (!created) throw std::runtime_error("no loopback socket for the test server");
        transport = std::move(*created);
        server = std::make_unique<Server>(*transport, config,
                                          ServerDependencies{serverLog.logger, &clock});
        address = "127.0.0.1:" + std::to_string(transport->port());
        // Clients get the same ENet limits as the server, so shortened timeouts hold at both ends.
        connector = std::make_unique<EnetConnector>(clientLog.logger, limits);
    }

    SteadyClock clock;
    LogRecorder serverLog{"server", withDebugLines()};
    LogRecorder clientLog{"connector", withDebugLines()};
    // Members are destroyed in reverse order: devices go before the connector they were given, and
    // the server before its transport. Keep this order when adding members.
    std::unique_ptr<EnetServerTransport> transport;
    std::unique_ptr<Server> server;
    std::string address;
    std::unique_ptr<EnetConnector> connector;
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<Device*> frozen;  // left out of stepping, to make them vanish

    // Returns while the client is still connecting. Devices are held by pointer, so the reference
    // stays good when the vector grows.
    Device& add(const std::string& name) {
        devices.push_back(std::make_unique<Device>(name, clock, *connector));
        Device& d = *devices.back();
        d.client.connect(ClientSettings{address, "brawl", "1.1"});
        return d;
    }

    // Does not report a failed wait: after 3 seconds the device is returned even if it is not in
    // the lobby.
    Device& connected(const std::string& name) {
        Device& d = add(name);
        runUntil([&] { return d.client.isInLobby(); });
        return d;
    }

    void step() {
        server->step();
        for (auto& d : devices) {
            if (std::find(frozen.begin(), frozen.end(), d.get()) == frozen.end())
                d->client.service();
        }
        // The pause gives packets time to cross loopback and keeps the waiting loops from
        // spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Steps until `done` holds or `limit` of real time has passed; returns whether it held.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        // The condition is tested before the first step, so one that already holds returns at
        // once, and again after the last step before the deadline can end the wait.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            step();
        }
        return true;
    }

    void run(std::chrono::milliseconds total) {
        const auto end = std::chrono::steady_clock::now() + total;
        while (std::chrono::steady_clock::now() < end) step();
    }

    void gather(Device& first, std::initializer_list<Device*> others, std::uint8_t maxPlayers = 4) {
        test_support::gatherInRoom(*this, first, others, RoomOptions{maxPlayers},
                                   std::chrono::milliseconds(30));
    }
};

}  // namespace net::testing
