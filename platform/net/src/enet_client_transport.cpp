/*
 * Carries one client connection over an ENet host with a single peer and two channels. connect()
 * only starts the handshake; poll() services the socket and turns ENet's events into handler
 * callbacks, and send() queues packets that leave on a later flush() or poll(). Both of those end
 * in harvest(), which brings the totals returned by stats() up to date. The peer pointer and the
 * up flag decide together whether sending is allowed.
 */
#include <optional>

#include <spdlog/spdlog.h>

#include "ack_merge.hpp"
#include "enet_host.hpp"
#include "net/enet_transport.hpp"
#include "send_batch.hpp"

namespace net {

struct EnetClientTransport::Host {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;  // null once the connection is over
    bool up = false;
    std::shared_ptr<spdlog::logger> log;
    TrafficStats stats;
    std::unique_ptr<enet::AckMerge> acks;  // null: acknowledgements leave as ENet sends them
    std::uint64_t absorbedSeen = 0;

    // Held for the length of one ENet call by poll() and flush(); empty when merging is off.
    std::optional<enet::AckMerge::Scope> merging() {
        if (!acks) return std::nullopt;
        return std::optional<enet::AckMerge::Scope>(std::in_place, *acks);
    }

    // ENet's counters, less the datagrams that rode in others; what has waited its time
    // leaves first.
    void harvest() {
        if (acks) acks->releaseDue(enet::AckMerge::Clock::now(), &enet::sendDatagram);
        enet::harvestCounters(host, stats);
        if (!acks) return;
        // With absorbedSeen at 10 and absorbed() at 13 this adds 10 - 13, which wraps and so takes
        // 3 off the total.
        stats.datagramsSent += absorbedSeen - acks->absorbed();  // modulo 2^64: may go down
        absorbedSeen = acks->absorbed();
    }

    // A null host means connect() gave up before creating one and has already released ENet
    // itself.
    ~Host() {
        if (host == nullptr) return;
        if (peer != nullptr) enet_peer_disconnect_now(peer, enet::kGoodbye);
        enet_host_destroy(host);
        enet_deinitialize();
    }

    void handle(const ENetEvent& event, ClientTransportHandler& handler) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                // Set before the callback, so that send() already works from inside onConnected().
                up = true;
                handler.onConnected();
                break;
            case ENET_EVENT_TYPE_DISCONNECT: {
                // Nothing more goes to the server for its acknowledgements to ride.
                if (acks) acks->releaseAll(&enet::sendDatagram);
                // The state is cleared before the callback, so a send() from onDisconnected() is
                // refused; the old flag tells a handshake that never finished from a link that was
                // lost.
                const bool wasUp = up;
                peer = nullptr;
                up = false;
                if (!wasUp) {
                    handler.onDisconnected(LinkLoss::ConnectFailed);
                } else {
                    handler.onDisconnected(event.data == enet::kGoodbye ? LinkLoss::ClosedByPeer
                                                                        : LinkLoss::Timeout);
                }
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE:
                ++stats.packetsReceived;
                stats.payloadBytesReceived += event.packet->dataLength;
                // The span points into ENet's packet, destroyed right after the callback: a
                // handler must copy what it wants to keep.
                handler.onPacket(
                    event.channelID == 0 ? Channel::Reliable : Channel::Unreliable,
                    std::span<const std::uint8_t>(event.packet->data, event.packet->dataLength));
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
};

Result<std::unique_ptr<EnetClientTransport>> EnetClientTransport::connect(
    const std::string& hostName, std::uint16_t port, const EnetLimits& limits,
    std::shared_ptr<spdlog::logger> logger) {
    if (enet_initialize() != 0) return Status::TransportFailed;
    auto host = std::make_unique<Host>();
    host->log = std::move(logger);
    ENetAddress address{};
    if (enet_address_set_host(&address, hostName.c_str()) != 0) {
        host->log->error("cannot resolve '{}'", hostName);
        enet_deinitialize();
        return Status::BadAddress;
    }
    address.port = port;
    host->host = enet_host_create(nullptr, 1, 2, 0, 0);
    if (host->host == nullptr) {
        enet_deinitialize();
        return Status::TransportFailed;
    }
    enet::applyLimits(host->host, limits);
    if (limits.ackWaitMs > 0)
        host->acks = std::make_unique<enet::AckMerge>(std::chrono::milliseconds(limits.ackWaitMs));
    host->peer = enet_host_connect(host->host, &address, 2, 0);
    // From here the host exists, so its destructor closes it and releases ENet; releasing it here
    // too would count twice.
    if (host->peer == nullptr) return Status::TransportFailed;
    enet::applyTimeout(host->peer, limits);
    return std::unique_ptr<EnetClientTransport>(new EnetClientTransport(std::move(host)));
}

EnetClientTransport::EnetClientTransport(std::unique_ptr<Host> host) : host_(std::move(host)) {}
EnetClientTransport::~EnetClientTransport() = default;

void EnetClientTransport::poll(ClientTransportHandler& handler) {
    {
        const auto merging = host_->merging();
        enet::serviceRounds(host_->host, 4,
                            [&](const ENetEvent& event) { host_->handle(event, handler); });
    }
    host_->harvest();
}

// True means that ENet has queued the packet, not that it has arrived.
bool EnetClientTransport::send(Channel channel, std::span<const std::uint8_t> bytes) {
    if (host_->peer == nullptr || !host_->up) return false;
    if (!enet::sendPacket(host_->peer, channel, bytes)) return false;
    ++host_->stats.packetsSent;
    host_->stats.payloadBytesSent += bytes.size();
    return true;
}

void EnetClientTransport::flush() {
    {
        const auto merging = host_->merging();
        enet_host_flush(host_->host);
    }
    host_->harvest();
}

void EnetClientTransport::disconnect() {
    // ENet raises no event for an immediate disconnect, so the handler is not called. Clearing the
    // peer makes later sends fail and keeps the destructor from disconnecting again.
    if (host_->peer == nullptr) return;
    // What was flushed before is on its way; the goodbye follows it at once.
    enet_peer_disconnect_now(host_->peer, enet::kGoodbye);
    host_->peer = nullptr;
    host_->up = false;
}

TrafficStats EnetClientTransport::stats() const {
    return host_->stats;
}

// The host's own socket, for waiting until there is something to poll(); the host still closes it.
int EnetClientTransport::waitHandle() const {
    return host_->host->socket;
}

}  // namespace net
