#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "ack_merge.hpp"
#include "net/connector.hpp"
#include "net/enet_transport.hpp"
#include "net/transport.hpp"

namespace bench {

// Many client connections on a few ENet hosts, so that a benchmark drives thousands of clients
// with a few sockets and service calls per loop instead of one of each per client. Each
// connection is a net::ClientTransport: what its host receives for it is queued until its
// client polls. The connections are dealt among sockets of `kConnectionsPerSocket`, so that a
// server that spreads clients over its hosts by address sees many of them, as from players.
// Single-threaded; the swarm must outlive its transports.
class EnetSwarm final : public net::Connector {
  public:
    static constexpr std::size_t kConnectionsPerSocket = 32;

    // The socket buffers are made large; acknowledgements wait `ackWaitMs` to ride, as the
    // game's clients' do (EnetLimits::ackWaitMs; 0: they leave at once).
    EnetSwarm(std::size_t maxConnections, std::string host, std::uint16_t port,
              std::uint32_t ackWaitMs = net::EnetLimits{}.ackWaitMs);
    ~EnetSwarm() override;
    EnetSwarm(const EnetSwarm&) = delete;
    EnetSwarm& operator=(const EnetSwarm&) = delete;

    bool ok() const { return ok_; }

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
    void harvest(ENetHost* host);

    bool ok_ = false;
    std::vector<ENetHost*> hosts_;
    std::size_t opened_ = 0;
    ENetAddress server_{};
    std::uint64_t wireReceived_ = 0;
    std::uint64_t wireSent_ = 0;
    std::uint64_t datagramsReceived_ = 0;
    net::enet::AckMerge acks_;
    bool merging_;
};

}  // namespace bench
