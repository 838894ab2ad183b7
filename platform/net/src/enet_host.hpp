#pragma once

#include <cstdint>
#include <span>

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

// Queues a packet; false (and nothing queued) if ENet refuses it.
bool sendPacket(ENetPeer* peer, Channel channel, std::span<const std::uint8_t> bytes);

// Moves ENet's 32-bit counters into 64-bit totals, so that they never wrap.
void harvestCounters(ENetHost* host, TrafficStats& stats);

// Runs one socket round and then hands out every event it produced, repeating while rounds
// yield events, up to `maxRounds`. Each round walks the whole peer table, so a server polls
// once per tick rather than once per event.
template <class OnEvent>
void serviceRounds(ENetHost* host, int maxRounds, OnEvent&& onEvent) {
    ENetEvent event;
    for (int round = 0; round < maxRounds; ++round) {
        if (enet_host_service(host, &event, 0) <= 0) return;
        onEvent(event);
        while (enet_host_check_events(host, &event) > 0) onEvent(event);
    }
}

}  // namespace net::enet
