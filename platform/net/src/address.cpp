/*
 * Splits text at its last colon into host and port, and gives nothing unless both are there and
 * the port is a number from 1 to 65535.
 */
#include "net/address.hpp"

#include <charconv>

namespace net {

std::optional<HostAndPort> parseHostAndPort(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size())
        return std::nullopt;
    const std::string_view digits = text.substr(colon + 1);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // Parsing stops at the first character that is no digit, so "80x" leaves `end` short of the
    // text and is refused.
    if (error != std::errc{} || end != digits.data() + digits.size() || port == 0 || port > 65535) {
        return std::nullopt;
    }
    return HostAndPort{std::string(text.substr(0, colon)), static_cast<std::uint16_t>(port)};
}

}  // namespace net
