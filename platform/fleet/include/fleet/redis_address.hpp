#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fleet {

struct HostPort {
    std::string host;
    std::uint16_t port = 0;
};

// "HOST:PORT" with a port from 1 to 65535; nullopt, with `error` saying why, otherwise.
std::optional<HostPort> parseHostPort(std::string_view text, std::string& error);
// "redis://HOST:PORT"; nullopt, with `error` saying why, otherwise.
std::optional<HostPort> parseRedisUrl(std::string_view url, std::string& error);

}  // namespace fleet
