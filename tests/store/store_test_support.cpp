#include "store_test_support.hpp"

#include "kill_round.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

namespace store::testing {

TempDirectory::TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brawl-store-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    path_ = pattern;
}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

RecordingLog::RecordingLog()
    : sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)),
      logger(std::make_shared<spdlog::logger>("store-test", sink)) {}

bool RecordingLog::contains(const std::string& text) const {
    for (const auto& line : sink->last_formatted()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

SettingsStore openStore(const std::filesystem::path& directory,
                        std::shared_ptr<spdlog::logger> logger) {
    auto opened = SettingsStore::open({directory, std::move(logger)});
    EXPECT_EQ(opened.status, StoreStatus::ok);
    if (!opened.store) std::abort();
    return std::move(*opened.store);
}

bool passesIntegrityCheck(const std::filesystem::path& file) {
    return store_kill::passesIntegrityCheck(file);
}

}  // namespace store::testing
