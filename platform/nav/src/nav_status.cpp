/*
 * Gives status codes a readable phrase and folds Detour's status word, which mixes an outcome bit
 * with detail bits, into a single NavStatus. The outcome is tested before the details, since the
 * same detail can lead to a different code after a failure than after a success.
 */
#include "nav/nav_status.hpp"

#include <DetourStatus.h>

namespace nav {

std::string_view toString(NavStatus status) {
    switch (status) {
        case NavStatus::ok:
            return "ok";
        case NavStatus::partial:
            return "partial result";
        case NavStatus::invalidInput:
            return "invalid input";
        case NavStatus::corruptData:
            return "corrupt data";
        case NavStatus::outOfMemory:
            return "out of memory";
        case NavStatus::outOfNodes:
            return "out of search nodes";
        case NavStatus::notFound:
            return "no walkable surface nearby";
        case NavStatus::invalidAgent:
            return "invalid agent";
        case NavStatus::agentNotOnMesh:
            return "agent not on the mesh";
        case NavStatus::crowdFull:
            return "crowd full";
        case NavStatus::buildFailed:
            return "mesh build failed";
        case NavStatus::failed:
            return "failed";
    }
    return "unknown";
}

NavStatus navStatusFromDetour(std::uint32_t detourStatus) {
    const dtStatus status = detourStatus;
    if (dtStatusFailed(status)) {
        // Several detail bits may be set together and the first match wins: wrong magic together
        // with an invalid parameter gives corruptData.
        if (dtStatusDetail(status, DT_WRONG_MAGIC | DT_WRONG_VERSION))
            return NavStatus::corruptData;
        if (dtStatusDetail(status, DT_OUT_OF_MEMORY)) return NavStatus::outOfMemory;
        if (dtStatusDetail(status, DT_INVALID_PARAM)) return NavStatus::invalidInput;
        if (dtStatusDetail(status, DT_OUT_OF_NODES)) return NavStatus::outOfNodes;
        return NavStatus::failed;
    }
    if (!dtStatusSucceed(status)) return NavStatus::failed;  // in progress, or not a status
    // Detour keeps these bits on a success that fell short, so DT_OUT_OF_NODES gives partial here
    // but outOfNodes beside the failure bit.
    if (dtStatusDetail(status, DT_PARTIAL_RESULT | DT_OUT_OF_NODES | DT_BUFFER_TOO_SMALL)) {
        return NavStatus::partial;
    }
    return NavStatus::ok;
}

}  // namespace nav
