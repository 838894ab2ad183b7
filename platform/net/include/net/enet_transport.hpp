#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/logger.h>

#include "net/status.hpp"
#include "net/transport.hpp"

namespace net {

// What an ENet host allows. ENet's own defaults (32 MB packets, 32 MB waiting per peer) are
// far beyond what the game sends, and would let one peer make the other side hold that much.
struct EnetLimits {
    std::size_t maxPacketBytes = 16 * 1024;
    std::size_t maxWaitingBytes = 256 * 1024;
    // A peer that acknowledges nothing for this long (within ENet's backoff) is dropped.
    std::uint32_t timeoutMinimumMs = 3000;
    std::uint32_t timeoutMaximumMs = 8000;
    // ENet hears from a peer only through acknowledgements, so a peer that streams without
    // reliable messages is pinged this often from each side, each ping and its acknowledgement
    // a datagram of its own: at ENet's 500 ms, some four a second per client from a server.
    // A second still finds a silent peer well within the timeouts above.
    std::uint32_t pingIntervalMs = 1000;
    // A datagram of acknowledgements alone waits this long at most for the next datagram to
    // the same peer, and rides in it: a little over the clients' serialisation interval, so
    // that a client's acknowledgements ride its next records and the server's its room's next
    // tick. 0: they leave at once, as ENet sends them.
    std::uint32_t ackWaitMs = 120;
};

// ENet numbers peers in 12 bits: a host holds at most this many.
constexpr std::size_t kEnetMaxPeers = 4095;
// Hosts one server transport may share its port among.
constexpr std::size_t kMaxEnetHosts = 64;

// The peer tables for a server of `maxClients`, all hosts together: a few spare slots, so
// that a connection beyond the limit is told the server is full instead of meeting silence.
// While one host holds the clients themselves, it keeps what spare slots it can rather than
// a second host being opened for them.
constexpr std::size_t peerTableFor(std::size_t maxClients) {
    const std::size_t wanted = maxClients + maxClients / 16 + 4;
    return maxClients <= kEnetMaxPeers && wanted > kEnetMaxPeers ? kEnetMaxPeers : wanted;
}

// The fewest ENet hosts whose peer tables hold `peers` between them: one while one does, else
// enough for each to keep a fifth of its table spare for an uneven spread.
constexpr std::size_t hostsFor(std::size_t peers) {
    constexpr std::size_t kSharedHostPeers = kEnetMaxPeers * 4 / 5;
    return peers <= kEnetMaxPeers ? 1 : (peers + kSharedHostPeers - 1) / kSharedHostPeers;
}

// ENet's own limit of connections per address for a server that allows `maxPerAddress`: a
// few more, so that the server itself can tell the ones beyond its limit why they are
// refused; 0 stays no limit.
constexpr std::size_t peersPerAddressFor(std::size_t maxPerAddress) {
    return maxPerAddress == 0 ? 0 : maxPerAddress + maxPerAddress / 16 + 4;
}

struct EnetServerOptions {
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 0;  // 0: an ephemeral port, see EnetServerTransport::port()
    // The peer tables of all hosts together: sized to the need, they are walked every service.
    std::size_t maxPeers = 64;
    // ENet hosts sharing the port (SO_REUSEPORT: the kernel keeps each client on one of them
    // by its address), each with a share of the peers; 0: as few as hold maxPeers. Beyond
    // one host's 4,095 peers without the clients having to know.
    std::size_t hosts = 0;
    std::size_t maxPeersPerAddress = 0;  // 0: as many as maxPeers
    int socketBufferBytes = 4 * 1024 * 1024;
    EnetLimits limits;
};

// The server side over UDP, on one or several ENet hosts sharing one port. Channel 0 is
// reliable, channel 1 unreliable sequenced.
class EnetServerTransport final : public ServerTransport {
  public:
    static Result<std::unique_ptr<EnetServerTransport>> create(
        const EnetServerOptions& options, std::shared_ptr<spdlog::logger> logger);
    ~EnetServerTransport() override;

    std::uint16_t port() const;
    std::size_t hostCount() const;
    // How many peers each host holds, connected or connecting.
    std::vector<std::size_t> peersPerHost() const;

    void poll(ServerTransportHandler& handler) override;
    bool send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
    void flush() override;
    void disconnect(PeerId peer) override;
    TrafficStats stats() const override;

    struct Host;

  private:
    explicit EnetServerTransport(std::unique_ptr<Host> host);
    std::unique_ptr<Host> host_;
};

// One connection to a server over UDP.
class EnetClientTransport final : public ClientTransport {
  public:
    static Result<std::unique_ptr<EnetClientTransport>> connect(
        const std::string& host, std::uint16_t port, const EnetLimits& limits,
        std::shared_ptr<spdlog::logger> logger);
    ~EnetClientTransport() override;

    void poll(ClientTransportHandler& handler) override;
    bool send(Channel channel, std::span<const std::uint8_t> bytes) override;
    void flush() override;
    void disconnect() override;
    TrafficStats stats() const override;
    int waitHandle() const override;

    struct Host;

  private:
    explicit EnetClientTransport(std::unique_ptr<Host> host);
    std::unique_ptr<Host> host_;
};

}  // namespace net
