#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nav::detail {

// Serialised mesh: a small header (magic "BNAV", format version, tile size, checksum of the
// tile) and the Detour tile bytes. Numbers are in the device's own byte order: the bytes are a
// cache written and read on one device, never an exchange format.
std::vector<std::uint8_t> wrapTile(std::span<const std::uint8_t> tile);

struct UnwrappedTile {
    const char* defect = nullptr;  // null when the envelope is sound
    std::span<const std::uint8_t> tile;
};
UnwrappedTile unwrapTile(std::span<const std::uint8_t> bytes);

}  // namespace nav::detail
