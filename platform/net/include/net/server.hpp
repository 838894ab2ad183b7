#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>

#include <spdlog/logger.h>

#include "net/clock.hpp"
#include "net/limits.hpp"
#include "net/room_placement.hpp"
#include "net/service.hpp"
#include "net/transport.hpp"

namespace net {

// What one client may cost the server. Anything beyond is dropped with a log line.
struct ServerLimits {
    std::size_t maxClients = 4000;
    std::size_t maxRooms = 1000;
    std::uint8_t maxPlayersPerRoom = 16;
    std::size_t maxNicknameLength = msg::kMaxNicknameLength;
    std::size_t maxPacketBytes = msg::kMaxPacketBytes;
    double packetsPerSecond = 120.0;
    double packetBurst = 240.0;
    double messagesPerSecond = 600.0;
    double messageBurst = 1200.0;
    std::size_t maxObjectsPerRoom = 256;
    // Connections one address may hold at once; the rest are refused as the server being
    // full. Enough for a household or a café behind one router, too few for one process to
    // lock everyone else out. 0: no limit.
    std::size_t maxPeersPerAddress = 32;
    // A peer that connects but does not say hello within this long is let go, so that idle
    // connections cannot fill the peer table.
    Duration helloTimeout = std::chrono::seconds(5);
    // A member whose connection drops (rather than one that leaves or says goodbye) keeps its
    // seat this long for a client that comes back with the seat's secret; 0: it leaves at once.
    Duration rejoinWindow = std::chrono::seconds(20);
    // The reliable messages a seat may miss: an away seat that is sent more is given up.
    std::size_t maxHeldBytes = 128 * 1024;
    // How far back a present seat's messages are kept: a link that died unnoticed (until its
    // transport times out) lost them.
    Duration heldHorizon = std::chrono::seconds(15);
    // Tries at a private room's code one address may make: a burst, then this many a second.
    double codeTryBurst = 5.0;
    double codeTriesPerSecond = 0.5;
};

struct ServerConfig {
    ServerLimits limits;
    PacketLimits packet;
    // How long run() waits between steps; what a member receives within a step leaves in
    // one packet per channel.
    Duration tick = std::chrono::milliseconds(2);
    // False forwards every message as a packet of its own, at once: the plain relay, kept
    // to measure what coalescing saves.
    bool coalesce = true;
    std::size_t packetBudget = 1200;  // bytes per coalesced packet, inside one datagram
    // With coalescing, rooms may stream on a cadence of this period (the clients'
    // serialisation interval), each room on a phase of its own that its members align their
    // ticks to, so that a member receives the room's tick in one packet; zero: no cadence,
    // every step sends what it has. Members' records cross at the same instant on aligned
    // ticks; the fighters' carry and minion hand-overs hold against that.
    Duration streamPeriod = std::chrono::milliseconds(100);
    // How long the records relayed in a room wait at most for the rest of the room's tick.
    // Reliable messages never wait: a member's held records leave with them.
    Duration streamHold = std::chrono::milliseconds(3);
    // With a cadence, the RPCs relayed to a member wait for its room's next tick (a period
    // and the hold at most), so that they leave in the tick's packet with the records instead
    // of in packets of their own. Other reliable messages leave at once, and what waits for
    // the member goes with them.
    bool rpcsOnTick = true;
    // How often members hear their room's phase again, so that clocks that drift stay aligned.
    Duration rephaseInterval = std::chrono::seconds(10);
    // How often a line of traffic figures is logged; zero: never.
    Duration statsInterval{0};
};

struct ServerStats {
    std::size_t sessions = 0;
    std::size_t rooms = 0;
    std::uint64_t packetsIn = 0;
    std::uint64_t messagesIn = 0;
    std::uint64_t messagesOut = 0;  // per recipient
    std::uint64_t packetsOut = 0;
    std::uint64_t dropped = 0;  // messages or packets refused: malformed, flood, authority
};

struct ServerDependencies {
    std::shared_ptr<spdlog::logger> logger;
    const Clock* clock = nullptr;
    // The services clients may call (ServiceRequest); none when empty. Must outlive the server.
    const ServiceTable* services = nullptr;
    // The fleet this server is one of, sharing rooms and seats with the others; null: it
    // serves alone. Must outlive the server.
    RoomPlacement* placement = nullptr;
};

// The room server: sessions, matchmaking by application id and game version, rooms with a
// master client, cached spawns and authority checks, relaying RPCs and streams between the
// members of a room. Single-threaded; the transport and the clock must outlive it.
class Server {
  public:
    Server(ServerTransport& transport, ServerConfig config, ServerDependencies deps);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Handles what has arrived and sends what it caused.
    void step();
    // Steps every tick until stop is requested (or `maxSteps` steps, when not zero).
    void run(std::stop_token stop, std::uint64_t maxSteps = 0);

    ServerStats stats() const;
    Duration tick() const;

  private:
    class Core;
    std::unique_ptr<Core> core_;
};

}  // namespace net
