#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include <spdlog/logger.h>

#include "net/enet_transport.hpp"
#include "net/server.hpp"
#include "net/status.hpp"

namespace net {

struct EmbeddedServerOptions {
    ServerConfig config = smallServer();
    EnetServerOptions transport;  // loopback and an ephemeral port unless told otherwise

    // A server for one device: solo play against bots, or a few friends on one machine.
    static ServerConfig smallServer() {
        ServerConfig c;
        c.limits.maxClients = 16;
        c.limits.maxRooms = 8;
        return c;
    }
};

// A room server on a thread of its own, in the client's process, so that solo play needs
// nothing else. Nothing of it is touched from other threads; destruction stops and joins it.
class EmbeddedServer {
  public:
    static Result<std::unique_ptr<EmbeddedServer>> start(EmbeddedServerOptions options,
                                                         std::shared_ptr<spdlog::logger> logger);
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    std::uint16_t port() const { return port_; }

  private:
    EmbeddedServer() = default;

    SteadyClock clock_;
    std::unique_ptr<EnetServerTransport> transport_;
    std::unique_ptr<Server> server_;
    std::uint16_t port_ = 0;
    std::jthread thread_;  // last: stops and joins before the rest goes
};

}  // namespace net
