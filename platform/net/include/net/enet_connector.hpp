#pragma once

#include <memory>

#include <spdlog/logger.h>

#include "net/connector.hpp"
#include "net/embedded_server.hpp"
#include "net/enet_transport.hpp"

namespace net {

// Opens ENet connections to "host:port". An empty address starts an embedded server on
// loopback (once; it lives as long as the connector) and connects to it.
class EnetConnector final : public Connector {
  public:
    explicit EnetConnector(std::shared_ptr<spdlog::logger> logger, EnetLimits limits = {},
                           EmbeddedServerOptions embedded = {});
    ~EnetConnector() override;

    Result<std::unique_ptr<ClientTransport>> open(std::string_view address) override;

    // The embedded server's port, or 0 if none was started.
    std::uint16_t embeddedPort() const { return server_ ? server_->port() : 0; }

  private:
    std::shared_ptr<spdlog::logger> log_;
    EnetLimits limits_;
    EmbeddedServerOptions embeddedOptions_;
    std::unique_ptr<EmbeddedServer> server_;
};

}  // namespace net
