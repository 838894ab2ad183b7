/*
 * Supplies the clock and the connector that a match plays over, in two forms behind one interface.
 * The socket form pairs a steady clock with an ENet connector and leaves the frame hooks empty.
 * The in-process form owns a server and its memory network as well: beforeFrame steps the server,
 * and once the frame has run, afterFrame moves the manual clock by the frame time.
 */
#include "match_network.hpp"

#include <chrono>

#include "net/embedded_server.hpp"
#include "net/enet_connector.hpp"
#include "net/memory_network.hpp"
#include "net/server.hpp"

namespace {

constexpr const char* kInProcessAddress = "solo";

class SocketNetwork final : public MatchNetwork {
  public:
    explicit SocketNetwork(std::shared_ptr<spdlog::logger> logger)
        : connector_(std::move(logger)) {}
    const net::Clock& clock() const override { return clock_; }
    net::Connector& connector() override { return connector_; }
    bool inProcess() const override { return false; }

  private:
    net::SteadyClock clock_;
    net::EnetConnector connector_;
};

class InProcessNetwork final : public MatchNetwork {
  public:
    explicit InProcessNetwork(std::shared_ptr<spdlog::logger> logger)
        : network_(clock_),
          transport_(network_.listen(kInProcessAddress)),
          server_(*transport_, net::EmbeddedServerOptions::smallServer(),
                  net::ServerDependencies{std::move(logger), &clock_}),
          connector_(network_.connector(kInProcessAddress)) {}
    const net::Clock& clock() const override { return clock_; }
    net::Connector& connector() override { return *connector_; }
    bool inProcess() const override { return true; }
    void beforeFrame() override { server_.step(); }
    void afterFrame(float dt) override {
        clock_.advance(std::chrono::duration_cast<net::Duration>(std::chrono::duration<float>(dt)));
    }

  private:
    // The order matters, since members are built from top to bottom and destroyed in reverse. The
    // network takes the clock, the transport and the connector come from the network, and the
    // server is given the transport and the clock's address.
    net::ManualClock clock_;
    net::MemoryNetwork network_;
    std::unique_ptr<net::ServerTransport> transport_;
    net::Server server_;
    std::unique_ptr<net::Connector> connector_;
};

}  // namespace

std::unique_ptr<MatchNetwork> socketNetwork(std::shared_ptr<spdlog::logger> logger) {
    return std::make_unique<SocketNetwork>(std::move(logger));
}

std::unique_ptr<MatchNetwork> inProcessNetwork(std::shared_ptr<spdlog::logger> serverLogger) {
    return std::make_unique<InProcessNetwork>(std::move(serverLogger));
}
