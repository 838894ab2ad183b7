#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <spdlog/spdlog.h>

#include "ack_merge.hpp"
#include "enet_host.hpp"
#include "net/enet_transport.hpp"
#include "receive_queue.hpp"
#include "send_batch.hpp"

namespace net {

namespace {

PeerId idOf(const ENetPeer* peer) {
    return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

void setId(ENetPeer* peer, PeerId id) {
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
}

std::string hostOf(const ENetAddress& address) {
    std::array<char, 64> text{};
    if (enet_address_get_host_ip(&address, text.data(), text.size()) != 0) return "?";
    return text.data();
}

std::uint16_t boundPort(ENetHost* host) {
    ENetAddress bound{};
    if (enet_socket_get_address(host->socket, &bound) != 0) return 0;
    return bound.port;
}

// Whether `address` can be bound by a socket that shares nothing: a port another process
// holds (even one that shares it) is refused as taken rather than silently shared.
bool portIsFree(const ENetAddress& address) {
    const ENetSocket probe = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (probe == ENET_SOCKET_NULL) return false;
    const bool free = enet_socket_bind(probe, &address) == 0;
    enet_socket_destroy(probe);
    return free;
}

// A host on `address`; with `shared`, one of several on the same port, between which the
// kernel spreads clients by their address and port.
ENetHost* openHost(const ENetAddress& address, std::size_t peers, bool shared) {
    if (!shared) return enet_host_create(&address, peers, 2, 0, 0);
    ENetHost* host = enet_host_create(nullptr, peers, 2, 0, 0);
    if (host == nullptr) return nullptr;
    const int on = 1;
    if (setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
        enet_socket_bind(host->socket, &address) != 0) {
        enet_host_destroy(host);
        return nullptr;
    }
    return host;
}

// Each host's peer table: an even share, and room for the kernel's spread being uneven (a
// quarter more, a few standard deviations of a random spread of a few thousand clients).
std::size_t peerTableOfEachHost(std::size_t peers, std::size_t hosts) {
    if (hosts == 1) return peers;
    const std::size_t share = (peers + hosts - 1) / hosts;
    return std::min(kEnetMaxPeers, share + share / 4 + 16);
}

}  // namespace

struct EnetServerTransport::Host {
    std::vector<ENetHost*> hosts;
    std::vector<std::unique_ptr<enet::ReceiveQueue>> received;  // one for each host
    std::shared_ptr<spdlog::logger> log;
    EnetLimits limits;
    // Ids are never reused, so a late event can never reach a newer peer in the same slot.
    PeerId nextId = 1;
    std::unordered_map<PeerId, ENetPeer*> peers;
    std::unordered_set<PeerId> closing;  // disconnected by us: their end is not reported
    TrafficStats stats;
    std::unique_ptr<enet::AckMerge> acks;  // null: acknowledgements leave as ENet sends them

    std::uint64_t absorbedSeen = 0;

    // ENet's counters, less the datagrams that rode in others.
    void harvest(ENetHost* host) {
        enet::harvestCounters(host, stats);
        settleAbsorbed();
    }
    void settleAbsorbed() {
        if (!acks) return;
        stats.datagramsSent += absorbedSeen - acks->absorbed();  // modulo 2^64: may go down
        absorbedSeen = acks->absorbed();
    }

    ~Host() {
        for (auto& [id, peer] : peers) enet_peer_disconnect_now(peer, enet::kGoodbye);
        for (ENetHost* host : hosts) enet_host_destroy(host);
        enet_deinitialize();
    }

    // Opens every host on `address`; false, with a line, if one cannot listen there.
    bool listen(ENetAddress address, const EnetServerOptions& options, std::size_t count) {
        const bool shared = count > 1;
        if (shared && address.port != 0 && !portIsFree(address)) return false;
        const std::size_t peerTable = peerTableOfEachHost(options.maxPeers, count);
        for (std::size_t i = 0; i < count; ++i) {
            ENetHost* host = openHost(address, peerTable, shared);
            if (host == nullptr) return false;
            hosts.push_back(host);
            received.push_back(std::make_unique<enet::ReceiveQueue>(host->socket));
            address.port = boundPort(host);  // the first's, when any free port was asked for
            enet::applyLimits(host, options.limits);
            host->duplicatePeers =
                options.maxPeersPerAddress == 0 ? peerTable : options.maxPeersPerAddress;
            enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, options.socketBufferBytes);
            enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, options.socketBufferBytes);
        }
        return true;
    }

    void handle(const ENetEvent& event, ServerTransportHandler& handler) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                const PeerId id = nextId++;
                setId(event.peer, id);
                peers.emplace(id, event.peer);
                enet::applyTimeout(event.peer, limits);
                if (acks) enet::keepThrottleOpen(event.peer);
                handler.onConnected(id, hostOf(event.peer->address));
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const PeerId id = idOf(event.peer);
                peers.erase(id);
                if (closing.erase(id) == 0 && id != 0) {
                    handler.onDisconnected(id, event.data == enet::kGoodbye ? LinkLoss::ClosedByPeer
                                                                            : LinkLoss::Timeout);
                }
                event.peer->data = nullptr;
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                const PeerId id = idOf(event.peer);
                const Channel channel =
                    event.channelID == 0 ? Channel::Reliable : Channel::Unreliable;
                ++stats.packetsReceived;
                stats.payloadBytesReceived += event.packet->dataLength;
                if (id != 0 && !closing.contains(id)) {
                    handler.onPacket(id, channel,
                                     std::span<const std::uint8_t>(event.packet->data,
                                                                   event.packet->dataLength));
                }
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
};

Result<std::unique_ptr<EnetServerTransport>> EnetServerTransport::create(
    const EnetServerOptions& options, std::shared_ptr<spdlog::logger> logger) {
    const std::size_t hostCount = options.hosts == 0 ? hostsFor(options.maxPeers) : options.hosts;
    if (options.maxPeers == 0 || hostCount > kMaxEnetHosts ||
        options.maxPeers > hostCount * kEnetMaxPeers) {
        logger->error(
            "a peer table of {} on {} host(s) cannot be made: an ENet host holds 1 to {} peers, "
            "a server at most {} hosts",
            options.maxPeers, hostCount, kEnetMaxPeers, kMaxEnetHosts);
        return Status::LimitExceeded;
    }
    if (enet_initialize() != 0) return Status::TransportFailed;
    auto host = std::make_unique<Host>();
    host->log = std::move(logger);
    host->limits = options.limits;
    if (options.limits.ackWaitMs > 0)
        host->acks =
            std::make_unique<enet::AckMerge>(std::chrono::milliseconds(options.limits.ackWaitMs));
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, options.bindAddress.c_str()) != 0)
        return Status::BadAddress;  // ENet is let go with `host`
    address.port = options.port;
    if (!host->listen(address, options, hostCount)) {
        host->log->error(
            "cannot listen on {}:{}: the port is taken or the address is not one "
            "of this machine",
            options.bindAddress, options.port);
        return Status::TransportFailed;  // the hosts opened so far close with `host`
    }
    return std::unique_ptr<EnetServerTransport>(new EnetServerTransport(std::move(host)));
}

EnetServerTransport::EnetServerTransport(std::unique_ptr<Host> host) : host_(std::move(host)) {}
EnetServerTransport::~EnetServerTransport() = default;

std::uint16_t EnetServerTransport::port() const {
    return boundPort(host_->hosts.front());
}

std::size_t EnetServerTransport::hostCount() const {
    return host_->hosts.size();
}

std::vector<std::size_t> EnetServerTransport::peersPerHost() const {
    std::vector<std::size_t> counts;
    for (const ENetHost* host : host_->hosts) {
        const auto held = std::count_if(
            host->peers, host->peers + host->peerCount,
            [](const ENetPeer& p) { return p.state != ENET_PEER_STATE_DISCONNECTED; });
        counts.push_back(static_cast<std::size_t>(held));
    }
    return counts;
}

void EnetServerTransport::poll(ServerTransportHandler& handler) {
    for (std::size_t i = 0; i < host_->hosts.size(); ++i) {
        ENetHost* host = host_->hosts[i];
        // Each host's round of answers (acknowledgements, handshakes) goes out together.
        const enet::SendBatch batch;
        const enet::ReceiveQueue::Scope receiving(*host_->received[i]);
        const std::optional<enet::AckMerge::Scope> merging =
            host_->acks ? std::optional<enet::AckMerge::Scope>(std::in_place, *host_->acks)
                        : std::nullopt;
        enet::serviceRounds(
            host, 4, [&](const ENetEvent& event) { host_->handle(event, handler); },
            [&] { return !host_->received[i]->drained(); });
        host_->harvest(host);
    }
}

bool EnetServerTransport::send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
    auto it = host_->peers.find(peer);
    if (it == host_->peers.end() || host_->closing.contains(peer)) return false;
    if (!enet::sendPacket(it->second, channel, bytes)) return false;
    ++host_->stats.packetsSent;
    host_->stats.payloadBytesSent += bytes.size();
    return true;
}

void EnetServerTransport::flush() {
    for (ENetHost* host : host_->hosts) {
        const enet::SendBatch batch;
        const std::optional<enet::AckMerge::Scope> merging =
            host_->acks ? std::optional<enet::AckMerge::Scope>(std::in_place, *host_->acks)
                        : std::nullopt;
        enet_host_flush(host);
        host_->harvest(host);
    }
    if (!host_->acks) return;
    const enet::SendBatch batch;
    host_->acks->releaseDue(enet::AckMerge::Clock::now(), &enet::sendDatagram);
    host_->settleAbsorbed();
}

void EnetServerTransport::disconnect(PeerId peer) {
    auto it = host_->peers.find(peer);
    if (it == host_->peers.end()) return;
    // Later: what is queued for the peer (a refusal, say) still goes out first.
    enet_peer_disconnect_later(it->second, enet::kGoodbye);
    host_->closing.insert(peer);
}

TrafficStats EnetServerTransport::stats() const {
    return host_->stats;
}

}  // namespace net
