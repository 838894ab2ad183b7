#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include <enet/enet.h>

#include "net/enet_transport.hpp"

namespace net::enet {

// Sent as the data of a graceful disconnect, to tell it from a timeout (ENet reports both
// as the same event, with data 0 for a timeout).
constexpr enet_uint32 kGoodbye = 1;
// IPv4 and UDP headers, added to ENet's own byte counts for the wire figures.
constexpr std::uint64_t kUdpIpHeaderBytes = 28;

void applyLimits(ENetHost* host, const EnetLimits& limits);
void applyTimeout(ENetPeer* peer, const EnetLimits& limits);
// Acknowledgements that wait for a datagram to ride (AckMerge) make round trips longer and
// less even; ENet's packet throttle reads that as congestion and drops unreliable packets,
// records among them. A peer told this (and its other side, by ENet's own command) keeps
// every packet.
void keepThrottleOpen(ENetPeer* peer);

// Queues a packet; false (and nothing queued) if ENet refuses it.
bool sendPacket(ENetPeer* peer, Channel channel, std::span<const std::uint8_t> bytes);

// Moves ENet's 32-bit counters into 64-bit totals, so that they never wrap.
void harvestCounters(ENetHost* host, TrafficStats& stats);

// Runs one socket round and then hands out every event it produced, repeating while rounds
// yield events and `more()` says another may find something, up to `maxRounds`. Each round
// walks the whole peer table twice, so a server polls once per tick rather than once per
// event, and stops once its socket is drained.
template <class OnEvent, class More>
void serviceRounds(ENetHost* host, int maxRounds, OnEvent&& onEvent, More&& more) {
    ENetEvent event;
    for (int round = 0; round < maxRounds; ++round) {
        // A host of no bandwidth limits has nothing new to tell its peers when one comes or
        // goes, but ENet would send every peer a reliable command saying so.
        if (host->incomingBandwidth == 0 && host->outgoingBandwidth == 0)
            host->recalculateBandwidthLimits = 0;
        if (enet_host_service(host, &event, 0) <= 0) return;
        onEvent(event);
        while (enet_host_check_events(host, &event) > 0) onEvent(event);
        if (!more()) return;
    }
}

template <class OnEvent>
void serviceRounds(ENetHost* host, int maxRounds, OnEvent&& onEvent) {
    serviceRounds(host, maxRounds, std::forward<OnEvent>(onEvent), [] { return true; });
}

}  // namespace net::enet
