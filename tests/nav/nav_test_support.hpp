#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include "nav/nav_mesh.hpp"

namespace nav::testing {

// A 40 x 40 floor centred on the origin with four boxes: one 4 x 4 in the middle (x and z
// from -2 to 2) and three smaller ones away from it.
NavInput arenaInput();
std::shared_ptr<NavMesh> buildArena(spdlog::logger& logger);

struct RecordingLog {
    RecordingLog();
    bool contains(const std::string& text) const;

    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    std::shared_ptr<spdlog::logger> logger;
};

class TempDirectory {
  public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct CaseName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
        return param.param.name;
    }
};

}  // namespace nav::testing
