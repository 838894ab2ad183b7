/*
 * Assembles a server's membership of a fleet from its options. Without a directory the result is
 * an empty ServerFleet; otherwise the Redis address, the key and the advertised address are
 * settled in turn, and the first that fails ends the call before anything is built.
 */
#include "server_fleet.hpp"

#include "fleet/redis_address.hpp"

namespace {

constexpr const char* kEveryInterface = "0.0.0.0";

std::string advertisedAddress(const ServerOptions& options, std::uint16_t port,
                              std::string& error) {
    // An explicit address wins. An empty result means failure, with `error` set.
    if (!options.advertise.empty()) return options.advertise;
    if (options.bindAddress == kEveryInterface) {
        error = "--advertise HOST:PORT is needed when serving every interface";
        return {};
    }
    return options.bindAddress + ":" + std::to_string(port);
}

}  // namespace

std::unique_ptr<ServerFleet> joinFleet(const ServerOptions& options, std::uint16_t port,
                                       std::shared_ptr<spdlog::logger> log, std::string& error) {
    auto fleet = std::make_unique<ServerFleet>();
    if (options.directory.empty()) return fleet;
    const auto redis = fleet::parseRedisUrl(options.directory, error);
    if (!redis) return nullptr;
    const auto key = fleet::loadFleetKey(options.fleetKeyFile, error);
    if (!key) return nullptr;
    const std::string address = advertisedAddress(options, port, error);
    if (address.empty()) return nullptr;
    fleet->tokens = std::make_unique<fleet::JoinTokens>(*key);
    fleet::RedisDirectoryOptions directory;
    directory.redis = *redis;
    fleet->directory = std::make_unique<fleet::RedisDirectory>(directory, log);
    const fleet::ServerEntry self{fleet::FleetPlacement::freshServerId(), address};
    log->info("fleet: server {} at {} in the directory {} (key {})", self.id, address,
              options.directory, fleet::fingerprint(*key));
    // The placement is given references to the tokens and the directory, so it is built last;
    // ServerFleet declares it last too, which destroys it first.
    fleet->placement =
        std::make_unique<fleet::FleetPlacement>(*fleet->directory, *fleet->tokens, self, log);
    return fleet;
}
