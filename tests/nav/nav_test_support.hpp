#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "nav/nav_mesh.hpp"
#include "support/case_name.hpp"
#include "support/log_recorder.hpp"
#include "support/temp_directory.hpp"

namespace nav::testing {

// A 40 x 40 floor centred on the origin with four boxes: one 4 x 4 in the middle (x and z
// from -2 to 2) and three smaller ones away from it.
NavInput arenaInput();
std::shared_ptr<NavMesh> buildArena(spdlog::logger& logger);

inline float horizontalDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

using test_support::CaseName;
using test_support::LogRecorder;
using test_support::TempDirectory;

}  // namespace nav::testing
