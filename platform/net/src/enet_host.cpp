/*
 * Small helpers over ENet that the client and server transports share: limits and timeouts set on
 * a host or peer, packet queueing, and counter collection.
 */
#include "enet_host.hpp"

namespace net::enet {

void applyLimits(ENetHost* host, const EnetLimits& limits) {
    host->maximumPacketSize = limits.maxPacketBytes;
    host->maximumWaitingData = limits.maxWaitingBytes;
}

void applyTimeout(ENetPeer* peer, const EnetLimits& limits) {
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, limits.timeoutMinimumMs,
                      limits.timeoutMaximumMs);
    enet_peer_ping_interval(peer, limits.pingIntervalMs);
}

void keepThrottleOpen(ENetPeer* peer) {
    // The last argument is the deceleration: at 0 the throttle can rise but never fall, whatever
    // the round trips look like.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                 ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
}

bool sendPacket(ENetPeer* peer, Channel channel, std::span<const std::uint8_t> bytes) {
    const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (packet == nullptr) return false;
    // ENet takes ownership of the packet only on success, so a refused one must be destroyed here.
    if (enet_peer_send(peer, static_cast<enet_uint8>(channel), packet) < 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void harvestCounters(ENetHost* host, TrafficStats& stats) {
    stats.datagramsSent += host->totalSentPackets;
    stats.datagramsReceived += host->totalReceivedPackets;
    // Ten datagrams with 500 bytes counted by ENet come to 500 + 28 * 10 = 780 on the wire.
    stats.wireBytesSent += host->totalSentData + kUdpIpHeaderBytes * host->totalSentPackets;
    stats.wireBytesReceived +=
        host->totalReceivedData + kUdpIpHeaderBytes * host->totalReceivedPackets;
    host->totalSentPackets = 0;
    host->totalReceivedPackets = 0;
    host->totalSentData = 0;
    host->totalReceivedData = 0;
}

}  // namespace net::enet
