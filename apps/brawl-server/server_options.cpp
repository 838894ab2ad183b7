/*
 * Turns the command line into ServerOptions and those into the transport's options. Most options
 * write straight into the caller's struct, whose initial values double as the defaults shown by
 * --help. Durations and the inverted RPC flag go through plain locals or fields and are converted
 * once parsing has succeeded. Range and format checks run during the parse, so the code that
 * follows can rely on the limits set here.
 */
#include "server_options.hpp"

#include <chrono>

#include <CLI/CLI.hpp>

#include "fleet/redis_address.hpp"

namespace {

// The largest client limit that still leaves ENet's peer table a few slots for refusals.
// As many as the most hosts one port is shared among hold.
constexpr std::size_t kMaxClients = net::kMaxEnetHosts * (net::kEnetMaxPeers - 8) * 4 / 5;

void addLimits(CLI::App& app, net::ServerLimits& limits) {
    app.add_option("--max-clients", limits.maxClients, "Sessions served at once")
        ->check(CLI::Range(std::size_t{1}, kMaxClients))
        ->capture_default_str();
    app.add_option("--max-rooms", limits.maxRooms, "Rooms open at once")
        ->check(CLI::Range(1, 1'000'000))
        ->capture_default_str();
    // Read as an int and narrowed after the range check: 255 still fits a uint8_t, while 256 would
    // wrap to 0. The default is written into the help text by hand, so a change to it has to be
    // made here too.
    app.add_option_function<int>(
           "--max-players",
           [&limits](int n) { limits.maxPlayersPerRoom = static_cast<std::uint8_t>(n); },
           "Members a room may hold at most (default 16)")
        ->check(CLI::Range(1, 255));
    app.add_option("--max-nickname", limits.maxNicknameLength, "Bytes of a nickname")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    app.add_option("--max-packet", limits.maxPacketBytes, "Bytes of a packet from a client")
        ->check(CLI::Range(256, 16 * 1024))
        ->capture_default_str();
    app.add_option("--packet-rate", limits.packetsPerSecond, "Packets a client may send per second")
        ->check(CLI::Range(1.0, 100'000.0))
        ->capture_default_str();
    app.add_option("--message-rate", limits.messagesPerSecond,
                   "Messages a client may send per second")
        ->check(CLI::Range(1.0, 1'000'000.0))
        ->capture_default_str();
    // Zero is allowed here, unlike for --max-clients, because it stands for no limit. The upper
    // bound is the largest client limit, not the one chosen with --max-clients.
    app.add_option("--max-per-address", limits.maxPeersPerAddress,
                   "Connections one IP address may hold at once (0: no limit)")
        ->check(CLI::Range(std::size_t{0}, kMaxClients))
        ->capture_default_str();
    app.add_option("--max-objects", limits.maxObjectsPerRoom, "Networked objects a room may hold")
        ->check(CLI::Range(1, 100'000))
        ->capture_default_str();
}

// Checked by the fleet's own parsers, so that the message names what is wrong.
CLI::Validator fleetAddress(bool redisUrl) {
    // CLI11 takes an empty string as acceptance and anything else as the message to print, so the
    // parser's own error text reaches the user. The flag is captured by value because the
    // validator outlives this call.
    return CLI::Validator(
        [redisUrl](std::string& value) {
            std::string error;
            const bool ok = redisUrl ? fleet::parseRedisUrl(value, error).has_value()
                                     : fleet::parseHostPort(value, error).has_value();
            return ok ? std::string() : error;
        },
        redisUrl ? "redis://HOST:PORT" : "HOST:PORT");
}

// The checks run on values that are given, so the empty defaults, which mean "serve alone" and
// "use the bind address", pass without one. The key file is just stored as a path here;
// loadFleetKey reads it.
void addFleetOptions(CLI::App& app, ServerOptions& out) {
    app.add_option("--directory", out.directory,
                   "The fleet's room directory, redis://HOST:PORT (default: serve alone)")
        ->check(fleetAddress(true));
    app.add_option("--advertise", out.advertise,
                   "HOST:PORT the fleet sends clients to (default: the bind address and port)")
        ->check(fleetAddress(false));
    app.add_option("--fleet-key-file", out.fleetKeyFile,
                   "The fleet's key, 64 hex digits (default: the BRAWL_FLEET_KEY variable)");
}

}  // namespace

std::optional<int> parseServerOptions(int argc, char** argv, ServerOptions& out) {
    CLI::App app{"brawl-server: the room server of brawl, many rooms in one process"};
    app.add_option("--port", out.port, "UDP port to serve on (0: any free port, logged)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    // The check takes dotted IPv4 addresses, so a host name such as localhost is refused.
    app.add_option("--bind", out.bindAddress,
                   "IPv4 address to serve on; 0.0.0.0 serves every interface")
        ->check(CLI::ValidIPV4)
        ->capture_default_str();
    addLimits(app, out.config.limits);
    app.add_option("--hosts", out.hosts,
                   "ENet hosts sharing the port, each with a share of the clients (an ENet host "
                   "holds 4,095); 0: as few as hold --max-clients")
        ->check(CLI::Range(std::size_t{0}, net::kMaxEnetHosts))
        ->capture_default_str();
    // The option needs a plain number, so the configured period is converted to milliseconds and
    // becomes the default; the chosen value is converted back after the parse.
    auto streamPhaseMs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(out.config.streamPeriod).count());
    app.add_option("--stream-phase-ms", streamPhaseMs,
                   "Rooms stream on a phase of their own with this period (the clients' "
                   "serialisation interval, 100), a member getting the room's tick in one "
                   "datagram; 0: off")
        ->check(CLI::Range(0, 1000))
        ->capture_default_str();
    // The flag is the opposite of the setting it controls, so it starts as the negation and is
    // negated again below. Left out, it changes nothing.
    bool rpcsAtOnce = !out.config.rpcsOnTick;
    app.add_flag("--rpcs-at-once", rpcsAtOnce,
                 "RPCs leave at once instead of with their room's next tick (a datagram of "
                 "their own to each member)");
    app.add_option("--ack-wait-ms", out.ackWaitMs,
                   "Milliseconds an acknowledgement waits at most to ride the next datagram to "
                   "its client; 0: ENet's own, at once")
        ->check(CLI::Range(0, 1000))
        ->capture_default_str();
    // This local supplies the default: without --tick-ms the assignment after the parse still sets
    // the tick to 2 ms, whatever ServerConfig started with.
    int tickMs = 2;
    app.add_option("--tick-ms", tickMs, "Milliseconds between server steps")
        ->check(CLI::Range(1, 100))
        ->capture_default_str();
    app.add_option("--stats", out.statsSeconds, "Seconds between traffic lines (0: none)")
        ->check(CLI::Range(0, 86'400))
        ->capture_default_str();
    app.add_option("--log-level", out.logLevel, "trace, debug, info, warn, error or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}))
        ->capture_default_str();
    // Fractions are accepted, and the upper bound keeps the value well inside what waitForStop can
    // convert to whole seconds.
    app.add_option("--run-for", out.runSeconds, "Stop after this many seconds (0: on a signal)")
        ->check(CLI::Range(0.0, 1e9));
    app.add_option("--leaderboards", out.leaderboards,
                   "The leaderboards served: their ids and the most one match gives (JSON)")
        ->capture_default_str();
    app.add_option("--leaderboard-db", out.leaderboardDb,
                   "The leaderboards' database (default: leaderboards.sqlite in the user's data "
                   "folder)");
    app.add_flag("--no-leaderboards", out.noLeaderboards, "Serve rooms only");
    addFleetOptions(app, out);
    // --help arrives as an exception too. app.exit prints the help or the error and returns the
    // matching code, 0 for help, which the caller must leave with.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    // Reached after a successful parse alone, as the locals hold checked values now: --tick-ms 5
    // becomes a tick of 5 ms, --stats 0 an interval of zero seconds.
    out.config.tick = std::chrono::milliseconds(tickMs);
    out.config.rpcsOnTick = !rpcsAtOnce;
    out.config.streamPeriod = std::chrono::milliseconds(streamPhaseMs);
    out.config.statsInterval = std::chrono::seconds(out.statsSeconds);
    return std::nullopt;
}

net::EnetServerOptions transportOptions(const ServerOptions& options) {
    net::EnetServerOptions t;
    t.bindAddress = options.bindAddress;
    t.port = options.port;
    // The client limit is turned into a table size rather than copied, because the transport
    // counts peers, and a connection being refused takes a slot as well.
    t.maxPeers = net::peerTableFor(options.config.limits.maxClients);
    t.maxPeersPerAddress = net::peersPerAddressFor(options.config.limits.maxPeersPerAddress);
    t.hosts = options.hosts;
    t.limits.ackWaitMs = options.ackWaitMs;
    return t;
}
