/*
 * Opens stores for the tests that expect success, and inspects store files directly through
 * SQLite.
 */
#include "store_test_support.hpp"

#include <cstdlib>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace store::testing {

SettingsStore openStore(const std::filesystem::path& directory,
                        std::shared_ptr<spdlog::logger> logger) {
    auto opened = SettingsStore::open({directory, std::move(logger)});
    EXPECT_EQ(opened.status, StoreStatus::ok);
    // EXPECT only records the failure, and without a store there is nothing to return, so the run
    // ends here.
    if (!opened.store) std::abort();
    return std::move(*opened.store);
}

bool passesIntegrityCheck(const std::filesystem::path& file) {
    sqlite3* connection = nullptr;
    // No create flag is given, so a missing file fails here; a newly created empty database would
    // pass the check.
    if (sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(connection);
        return false;
    }
    sqlite3_stmt* check = nullptr;
    bool ok = false;
    if (sqlite3_prepare_v2(connection, "PRAGMA integrity_check", -1, &check, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        // The text belongs to the statement, so it is compared before finalize frees it.
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        ok = verdict != nullptr && std::string(verdict) == "ok";
    }
    sqlite3_finalize(check);
    sqlite3_close(connection);
    return ok;
}

}  // namespace store::testing
