#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <spdlog/logger.h>

#include "fleet/fleet_placement.hpp"
#include "fleet/join_tokens.hpp"
#include "fleet/redis_directory.hpp"
#include "server_options.hpp"

// The fleet this server is one of (--directory): the key's tokens, the room directory and
// the placement the room server calls.
struct ServerFleet {
    std::unique_ptr<fleet::JoinTokens> tokens;
    std::unique_ptr<fleet::RedisDirectory> directory;
    std::unique_ptr<fleet::FleetPlacement> placement;
};

// An empty fleet without --directory; nullptr, with `error` saying why, when the fleet's
// options cannot be used (no key, no address to advertise).
std::unique_ptr<ServerFleet> joinFleet(const ServerOptions& options, std::uint16_t port,
                                       std::shared_ptr<spdlog::logger> log, std::string& error);
