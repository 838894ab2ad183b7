#pragma once

#include <cstdint>
#include <span>

namespace nav::detail {

// Checks the layout of one Detour tile as written by dtCreateNavMeshData: header, section
// sizes and every index that Detour follows without checking. Null when sound, otherwise
// what is wrong. Detour trusts tile bytes completely, so bytes from outside go through here.
const char* tileDefect(std::span<const std::uint8_t> tile);

}  // namespace nav::detail
