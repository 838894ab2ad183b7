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
    if (!built.mesh) std::abort();
    return built.mesh;
}

RecordingLog::RecordingLog()
    : sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)),
      logger(std::make_shared<spdlog::logger>("nav-test", sink)) {}

bool RecordingLog::contains(const std::string& text) const {
    for (const auto& line : sink->last_formatted()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

TempDirectory::TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brawl-nav-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    path_ = pattern;
}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace nav::testing
