#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include "store/settings_store.hpp"

namespace store::testing {

// A fresh directory under the system temp directory, removed with the object.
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

// A logger whose lines the test can read back.
struct RecordingLog {
    RecordingLog();
    bool contains(const std::string& text) const;

    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    std::shared_ptr<spdlog::logger> logger;
};

SettingsStore openStore(const std::filesystem::path& directory,
                        std::shared_ptr<spdlog::logger> logger);

// Names a parameterised case after its `name` field.
struct CaseName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
        return param.param.name;
    }
};

// Runs SQLite's full integrity check on a store file, outside the store.
bool passesIntegrityCheck(const std::filesystem::path& file);

}  // namespace store::testing
