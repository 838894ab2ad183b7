#include "store_test_support.hpp"

#include "kill_round.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

namespace store::testing {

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
