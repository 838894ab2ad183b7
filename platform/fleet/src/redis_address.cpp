/*
 * Splits a Redis address into host and port and refuses whatever does not fit exactly;
 * parseRedisUrl strips the scheme and leaves the rest to parseHostPort.
 */
#include "fleet/redis_address.hpp"

#include <charconv>

namespace fleet {

namespace {

constexpr std::string_view kRedisScheme = "redis://";

// No colon is allowed, so an IPv6 address such as \"::1\" is refused, and so is a \"user@\" part.
bool plainHost(std::string_view host) {
    if (host.empty()) return false;
    for (const char c : host) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

std::optional<HostPort> parseHostPort(std::string_view text, std::string& error) {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        error = "'" + std::string(text) + "' is not HOST:PORT";
        return std::nullopt;
    }
    const std::string_view host = text.substr(0, colon);
    const std::string_view port = text.substr(colon + 1);
    if (!plainHost(host)) {
        error = "'" + std::string(host) + "' is not a host name or IPv4 address";
        return std::nullopt;
    }
    unsigned value = 0;
    const auto [end, fault] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars takes no sign or leading space and stops at the first non-digit, so the end test
    // refuses \"80x\". \"70000\" fails the range test, and a number too big for `unsigned` sets
    // `fault`.
    if (fault != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535) {
        error = "'" + std::string(port) + "' is not a port from 1 to 65535";
        return std::nullopt;
    }
    return HostPort{std::string(host), static_cast<std::uint16_t>(value)};
}

std::optional<HostPort> parseRedisUrl(std::string_view url, std::string& error) {
    if (!url.starts_with(kRedisScheme)) {
        error = "'" + std::string(url) + "' is not redis://HOST:PORT";
        return std::nullopt;
    }
    return parseHostPort(url.substr(kRedisScheme.size()), error);
}

}  // namespace fleet
