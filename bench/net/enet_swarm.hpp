#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "net/connector.hpp"
#include "net/transport.hpp"

namespace bench {

// Many client connections on one ENet host, so that a benchmark drives thousands of clients
// with one socket and one service call per loop instead of one of each per client. Each
// connection is a net::ClientTransport: what the host receives for it is queued until its
// client polls. Single-threaded; the swarm must outlive its transports.
class EnetSwarm final : public net::Connector {
  public:
    // `maxConnections` at most 4095 (one ENet host); the socket buffers are made large.
    EnetSwarm(std::size_t maxConnections, std::string host, std::uint16_t port);
    ~EnetSwarm() override;
    EnetSwarm(const EnetSwarm&) = delete;
    EnetSwarm& operator=(const EnetSwarm&) = delete;

    bool ok() const { return host_ != nullptr; }

    // The address is ignored: every connection goes to the swarm's server.
    net::Result<std::unique_ptr<net::ClientTransport>> open(std::string_view address) override;

    // Receives what has arrived and hands each event to its connection's queue.
    void service();
    // Puts what the connections queued on its way.
    void flush();

    // Traffic of the whole host, with ENet's and UDP/IP headers.
    std::uint64_t wireBytesReceived() const { return wireReceived_; }
    std::uint64_t wireBytesSent() const { return wireSent_; }
    std::uint64_t datagramsReceived() const { return datagramsReceived_; }

    class Connection;

  private:
    void harvest();

    ENetHost* host_ = nullptr;
    ENetAddress server_{};
    std::uint64_t wireReceived_ = 0;
    std::uint64_t wireSent_ = 0;
    std::uint64_t datagramsReceived_ = 0;
};

}  // namespace bench
