/*
 * Turns an address string into a client transport. An empty address means the local server,
 * started on first use, kept in the connector and reached over loopback like a remote one;
 * anything else must parse as host and port.
 */
#include "net/enet_connector.hpp"

#include <spdlog/spdlog.h>

#include "net/address.hpp"

namespace net {

EnetConnector::EnetConnector(std::shared_ptr<spdlog::logger> logger, EnetLimits limits,
                             EmbeddedServerOptions embedded)
    : log_(std::move(logger)), limits_(limits), embeddedOptions_(std::move(embedded)) {}

EnetConnector::~EnetConnector() = default;

Result<std::unique_ptr<ClientTransport>> EnetConnector::open(std::string_view address) {
    HostAndPort target;
    if (address.empty()) {
        if (!server_) {
            auto started = EmbeddedServer::start(embeddedOptions_, log_);
            // A failed start leaves server_ empty, so the next open() with an empty address tries
            // again.
            if (!started) return started.status();
            server_ = std::move(*started);
        }
        target = HostAndPort{"127.0.0.1", server_->port()};
    } else {
        auto parsed = parseHostAndPort(address);
        if (!parsed) {
            log_->error("'{}' is not host:port", address);
            return Status::BadAddress;
        }
        target = *parsed;
    }
    auto transport = EnetClientTransport::connect(target.host, target.port, limits_, log_);
    if (!transport) return transport.status();
    return std::unique_ptr<ClientTransport>(std::move(*transport));
}

}  // namespace net
