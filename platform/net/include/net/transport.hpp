#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace net {

// Reliable: ordered, never lost or duplicated. Unreliable: sequenced (a packet older than one
// already delivered is dropped), may be lost.
enum class Channel : std::uint8_t { Reliable = 0, Unreliable = 1 };

// Why a connection ended, as the transport saw it.
enum class LinkLoss : std::uint8_t {
    Closed,         // this side closed it
    ClosedByPeer,   // the other side closed it
    Timeout,        // the other side went silent
    ConnectFailed,  // it never came up
};

std::string_view linkLossName(LinkLoss loss);

// Traffic as counted by a transport: payload is what the protocol handed over, wire adds the
// transport's own headers (and UDP/IP headers for a socket transport).
struct TrafficStats {
    std::uint64_t packetsSent = 0;
    std::uint64_t packetsReceived = 0;
    std::uint64_t payloadBytesSent = 0;
    std::uint64_t payloadBytesReceived = 0;
    std::uint64_t wireBytesSent = 0;
    std::uint64_t wireBytesReceived = 0;
    std::uint64_t datagramsSent = 0;
    std::uint64_t datagramsReceived = 0;
};

using PeerId = std::uint32_t;

// Receives a server transport's events during ServerTransport::poll. A packet's bytes are
// valid only for the duration of the call.
class ServerTransportHandler {
  public:
    virtual ~ServerTransportHandler() = default;
    // `address` names where the peer connects from (its host, without the port), so that the
    // server can tell many peers of one sender apart from many senders.
    virtual void onConnected(PeerId peer, std::string_view address) = 0;
    virtual void onDisconnected(PeerId peer, LinkLoss loss) = 0;
    virtual void onPacket(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) = 0;
};

// The listening side. Single-threaded: every call comes from the thread that runs the server.
class ServerTransport {
  public:
    virtual ~ServerTransport() = default;
    // Delivers what has arrived since the last poll.
    virtual void poll(ServerTransportHandler& handler) = 0;
    // Queues a packet; false when the peer is gone or the packet is refused.
    virtual bool send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) = 0;
    // Puts queued packets on their way.
    virtual void flush() = 0;
    // Closes a connection; no event is reported for it.
    virtual void disconnect(PeerId peer) = 0;
    virtual TrafficStats stats() const = 0;
};

// Receives a client transport's events during ClientTransport::poll.
class ClientTransportHandler {
  public:
    virtual ~ClientTransportHandler() = default;
    virtual void onConnected() = 0;
    virtual void onDisconnected(LinkLoss loss) = 0;
    virtual void onPacket(Channel channel, std::span<const std::uint8_t> bytes) = 0;
};

// One connection to a server, connecting from construction. Single-threaded.
class ClientTransport {
  public:
    virtual ~ClientTransport() = default;
    virtual void poll(ClientTransportHandler& handler) = 0;
    virtual bool send(Channel channel, std::span<const std::uint8_t> bytes) = 0;
    virtual void flush() = 0;
    // Closes the connection; no event is reported for it.
    virtual void disconnect() = 0;
    virtual TrafficStats stats() const = 0;
    // A file descriptor that becomes readable when poll has work, or -1; lets a program that
    // drives many clients wait on all of them at once.
    virtual int waitHandle() const { return -1; }
};

}  // namespace net
