/*
 * Pins how a Detour status, an outcome bit combined with detail bits, becomes a NavStatus, and
 * which of those values count as success.
 */
#include "nav/nav_status.hpp"

#include <DetourStatus.h>

#include <gtest/gtest.h>

namespace nav {
namespace {

struct StatusCase {
    dtStatus detour;
    NavStatus expected;
};

TEST(NavStatusFromDetour, MapsSuccessFailureAndTheirDetails) {
    // The same detail can map differently by outcome: running out of nodes is partial beside
    // success but outOfNodes beside failure. A status without the success bit, such as zero or in
    // progress, counts as failed.
    const StatusCase cases[] = {
        {DT_SUCCESS, NavStatus::ok},
        {DT_SUCCESS | DT_PARTIAL_RESULT, NavStatus::partial},
        {DT_SUCCESS | DT_OUT_OF_NODES, NavStatus::partial},
        {DT_SUCCESS | DT_BUFFER_TOO_SMALL, NavStatus::partial},
        {DT_FAILURE, NavStatus::failed},
        {DT_FAILURE | DT_WRONG_MAGIC, NavStatus::corruptData},
        {DT_FAILURE | DT_WRONG_VERSION, NavStatus::corruptData},
        {DT_FAILURE | DT_OUT_OF_MEMORY, NavStatus::outOfMemory},
        {DT_FAILURE | DT_INVALID_PARAM, NavStatus::invalidInput},
        {DT_FAILURE | DT_OUT_OF_NODES, NavStatus::outOfNodes},
        {DT_FAILURE | DT_SUCCESS, NavStatus::failed},  // failure wins
        {DT_IN_PROGRESS, NavStatus::failed},
        {0, NavStatus::failed},
    };
    for (const StatusCase& c : cases) {
        EXPECT_EQ(navStatusFromDetour(c.detour), c.expected)
            << "detour status " << std::hex << c.detour;
    }
}

// Partial counts as success, so callers that need a complete result must compare with ok.
TEST(NavStatus, OnlyOkAndPartialCountAsSuccess) {
    EXPECT_TRUE(succeeded(NavStatus::ok));
    EXPECT_TRUE(succeeded(NavStatus::partial));
    EXPECT_FALSE(succeeded(NavStatus::notFound));
    EXPECT_FALSE(succeeded(NavStatus::failed));
}

}  // namespace
}  // namespace nav
