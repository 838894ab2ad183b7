#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

struct HostAndPort {
    std::string host{};
    std::uint16_t port = 0;
};

// "host:port" with a port from 1 to 65535; the host may be a name or an IPv4 address.
std::optional<HostAndPort> parseHostAndPort(std::string_view text);

}  // namespace net
