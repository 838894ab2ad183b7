/*
 * Describes the test arena, a flat floor with four boxes standing on it, and builds its mesh with
 * default settings.
 */
#include "nav_test_support.hpp"

#include <cstdlib>

namespace nav::testing {

NavInput arenaInput() {
    NavInput input;
    appendFloor(input.walkable, {-20.0f, 0.0f, -20.0f}, {20.0f, 0.0f, 20.0f});
    appendBox(input.obstacles, {-2.0f, 0.0f, -2.0f}, {2.0f, 2.0f, 2.0f});
    appendBox(input.obstacles, {8.0f, 0.0f, 8.0f}, {10.0f, 1.5f, 10.0f});
    appendBox(input.obstacles, {-12.0f, 0.0f, 6.0f}, {-10.0f, 3.0f, 9.0f});
    appendBox(input.obstacles, {5.0f, 0.0f, -14.0f}, {6.0f, 2.0f, -8.0f});
    return input;
}

std::shared_ptr<NavMesh> buildArena(spdlog::logger& logger) {
    auto built = NavMesh::build(arenaInput(), NavBuildSettings{}, logger);
    EXPECT_EQ(built.status, NavStatus::ok);
    // EXPECT only records the failure, and callers use the mesh without a check, so the run ends
    // here.
    if (!built.mesh) std::abort();
    return built.mesh;
}

}  // namespace nav::testing
