#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/enet_transport.hpp"
#include "net/server.hpp"

// Everything the command line of `brawl-server` can set.
struct ServerOptions {
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 27777;
    net::ServerConfig config;
    std::size_t hosts = 0;  // ENet hosts sharing the port; 0: as few as hold the clients
    // How long a datagram of acknowledgements alone waits to ride the next one to its peer.
    std::uint32_t ackWaitMs = net::EnetLimits{}.ackWaitMs;
    std::string logLevel = "info";
    int statsSeconds = 60;                                            // 0: no traffic lines
    double runSeconds = 0.0;                                          // 0: until SIGINT or SIGTERM
    std::string leaderboards = BRAWL_GAME_DATA "/leaderboards.json";  // the boards served
    // The leaderboards' database; empty: leaderboards.sqlite in the user's data folder.
    std::string leaderboardDb;
    bool noLeaderboards = false;
    // The fleet: the room directory's "redis://HOST:PORT" (empty: serve alone), the address
    // the fleet sends clients to (empty: the bind address and port), the key's file (empty:
    // the environment).
    std::string directory;
    std::string advertise;
    std::string fleetKeyFile;
};

// Parses argv. Returns the exit code to leave with (0 for --help) when the program must not
// run, after printing the reason.
std::optional<int> parseServerOptions(int argc, char** argv, ServerOptions& out);

// The socket options that serve `options`: its address, and a peer table sized to its
// client limit.
net::EnetServerOptions transportOptions(const ServerOptions& options);
