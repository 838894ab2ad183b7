#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fleet {

// The secret every server of a fleet shares: it signs and checks join tokens.
using FleetKey = std::array<std::uint8_t, 32>;

// The environment variable that may hold the key (64 hex digits).
inline constexpr const char* kFleetKeyVariable = "BRAWL_FLEET_KEY";

// Reads a key written as 64 hex digits (surrounding white space allowed); nullopt, with
// `error` saying what is wrong but never the key's text, otherwise.
std::optional<FleetKey> parseFleetKey(std::string_view text, std::string& error);
// From the file when a path is given, else from BRAWL_FLEET_KEY; `error` names the source.
std::optional<FleetKey> loadFleetKey(const std::string& path, std::string& error);
// A short digest that tells keys apart in a log without giving anything of them away.
std::string fingerprint(const FleetKey& key);

}  // namespace fleet
