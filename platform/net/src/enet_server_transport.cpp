#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <spdlog/spdlog.h>

#include "enet_host.hpp"
#include "net/enet_transport.hpp"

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

}  // namespace

struct EnetServerTransport::Host {
    ENetHost* host = nullptr;
    std::shared_ptr<spdlog::logger> log;
    EnetLimits limits;
    // Ids are never reused, so a late event can never reach a newer peer in the same slot.
    PeerId nextId = 1;
    std::unordered_map<PeerId, ENetPeer*> peers;
    std::unordered_set<PeerId> closing;  // disconnected by us: their end is not reported
    TrafficStats stats;

    ~Host() {
        if (host == nullptr) return;
        for (auto& [id, peer] : peers) enet_peer_disconnect_now(peer, enet::kGoodbye);
        enet_host_destroy(host);
        enet_deinitialize();
    }

    void handle(const ENetEvent& event, ServerTransportHandler& handler) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                const PeerId id = nextId++;
                setId(event.peer, id);
                peers.emplace(id, event.peer);
                enet::applyTimeout(event.peer, limits);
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
    if (options.maxPeers == 0 || options.maxPeers > kEnetMaxPeers) {
        logger->error("a peer table of {} cannot be made: ENet holds 1 to {} peers",
                      options.maxPeers, kEnetMaxPeers);
        return Status::LimitExceeded;
    }
    if (enet_initialize() != 0) return Status::TransportFailed;
    auto host = std::make_unique<Host>();
    host->log = std::move(logger);
    host->limits = options.limits;
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, options.bindAddress.c_str()) != 0) {
        enet_deinitialize();
        return Status::BadAddress;
    }
    address.port = options.port;
    host->host = enet_host_create(&address, options.maxPeers, 2, 0, 0);
    if (host->host == nullptr) {
        host->log->error(
            "cannot listen on {}:{}: the port is taken or the address is not one "
            "of this machine",
            options.bindAddress, options.port);
        enet_deinitialize();
        return Status::TransportFailed;
    }
    enet::applyLimits(host->host, options.limits);
    host->host->duplicatePeers =
        options.maxPeersPerAddress == 0 ? options.maxPeers : options.maxPeersPerAddress;
    enet_socket_set_option(host->host->socket, ENET_SOCKOPT_RCVBUF, options.socketBufferBytes);
    enet_socket_set_option(host->host->socket, ENET_SOCKOPT_SNDBUF, options.socketBufferBytes);
    return std::unique_ptr<EnetServerTransport>(new EnetServerTransport(std::move(host)));
}

EnetServerTransport::EnetServerTransport(std::unique_ptr<Host> host) : host_(std::move(host)) {}
EnetServerTransport::~EnetServerTransport() = default;

std::uint16_t EnetServerTransport::port() const {
    ENetAddress bound{};
    if (enet_socket_get_address(host_->host->socket, &bound) != 0) return 0;
    return bound.port;
}

void EnetServerTransport::poll(ServerTransportHandler& handler) {
    enet::serviceRounds(host_->host, 4,
                        [&](const ENetEvent& event) { host_->handle(event, handler); });
    enet::harvestCounters(host_->host, host_->stats);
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
    enet_host_flush(host_->host);
    enet::harvestCounters(host_->host, host_->stats);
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
