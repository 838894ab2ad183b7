#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <spdlog/logger.h>

#include "store/settings_store.hpp"
#include "support/case_name.hpp"
#include "support/log_recorder.hpp"
#include "support/temp_directory.hpp"

namespace store::testing {

using test_support::CaseName;
using test_support::LogRecorder;
using test_support::TempDirectory;

SettingsStore openStore(const std::filesystem::path& directory,
                        std::shared_ptr<spdlog::logger> logger);

// Runs SQLite's full integrity check on a store file, outside the store.
bool passesIntegrityCheck(const std::filesystem::path& file);

}  // namespace store::testing
