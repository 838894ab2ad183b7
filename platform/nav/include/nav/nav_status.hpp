#pragma once

#include <cstdint>
#include <string_view>

namespace nav {

// Outcome of a navigation operation. Detour's status words are mapped onto this; the detail
// bits that callers act on have a value of their own.
enum class NavStatus {
    ok,
    partial,       // succeeded with a best guess: a path or search that stopped short
    invalidInput,  // geometry, settings or a parameter out of range
    corruptData,   // serialised mesh bytes that fail their checks
    outOfMemory,
    outOfNodes,      // a search ran out of its node pool
    notFound,        // no walkable surface near the given point
    invalidAgent,    // the agent id is gone or was never issued
    agentNotOnMesh,  // the agent is disabled or stands off the mesh
    crowdFull,
    buildFailed,  // a build step of the mesh failed
    failed,       // any other failure
};

std::string_view toString(NavStatus status);

inline bool succeeded(NavStatus status) {
    return status == NavStatus::ok || status == NavStatus::partial;
}

// Maps a Detour status word (dtStatus) onto ours; failure details win over success details.
NavStatus navStatusFromDetour(std::uint32_t detourStatus);

}  // namespace nav
