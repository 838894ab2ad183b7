/*
 * Runs a whole server inside the calling process on a thread of its own. start() builds the
 * transport, then the server on top of it, and last the thread that enters the server's run loop;
 * destruction stops that loop and waits for it before the members it uses go away.
 */
#include "net/embedded_server.hpp"

#include <spdlog/spdlog.h>

namespace net {

Result<std::unique_ptr<EmbeddedServer>> EmbeddedServer::start(
    EmbeddedServerOptions options, std::shared_ptr<spdlog::logger> logger) {
    options.transport.maxPeers = peerTableFor(options.config.limits.maxClients);
    options.transport.maxPeersPerAddress =
        peersPerAddressFor(options.config.limits.maxPeersPerAddress);
    auto transport = EnetServerTransport::create(options.transport, logger);
    if (!transport) return transport.status();
    std::unique_ptr<EmbeddedServer> embedded(new EmbeddedServer());
    embedded->transport_ = std::move(*transport);
    // Read back from the bound socket, since a configured port of 0 lets the system pick one.
    embedded->port_ = embedded->transport_->port();
    embedded->server_ = std::make_unique<Server>(*embedded->transport_, options.config,
                                                 ServerDependencies{logger, &embedded->clock_});
    logger->info("local server on {}:{}", options.transport.bindAddress, embedded->port_);
    Server& server = *embedded->server_;
    embedded->thread_ = std::jthread([&server](std::stop_token stop) { server.run(stop); });
    return embedded;
}

EmbeddedServer::~EmbeddedServer() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace net
