#pragma once

#include <memory>

#include <DetourAlloc.h>

namespace nav::detail {

struct DetourFree {
    void operator()(unsigned char* bytes) const { dtFree(bytes); }
};

// One Detour tile's bytes, allocated with dtAlloc as Detour requires for data it frees.
struct TileData {
    std::unique_ptr<unsigned char, DetourFree> bytes;
    int size = 0;
};

}  // namespace nav::detail
