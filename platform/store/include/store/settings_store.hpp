#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <spdlog/logger.h>

#include "store/store_status.hpp"

namespace store {

// Wall-clock time; only used to name the copy of a damaged store that is set aside.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

struct StoreOptions {
    std::filesystem::path directory;  // an existing directory, see resolveDataDirectory
    std::shared_ptr<spdlog::logger> logger;
    WallClock clock = [] { return std::chrono::system_clock::now(); };
};

struct StoreOpenResult;

// Persistent player settings: integer, float and string values by key.
//
// Every write is committed before it returns, so neither a killed process nor a power loss
// takes back a write that returned ok. A key holds one value; writing it with another type
// replaces the value and its type.
//
// Reading a key of another type, by choice:
// - getInt of a float key gives the value truncated toward zero, clamped to the int range;
// - getFloat of an int key gives the value converted;
// - a string key reads as the fallback through getInt and getFloat, and a number key reads as
//   the fallback through getString: text is never parsed and numbers are never formatted;
// - a float stored as NaN reads as the fallback.
// An absent key reads as the fallback, 0 or the empty string unless given.
//
// One store per device; it belongs to the device's main thread.
class SettingsStore {
  public:
    // Opens or creates settingsFilePath(options.directory). A file that is not a database or
    // fails the integrity check is renamed aside with a timestamp (never deleted), with an
    // error line in the log, and a fresh store is started in its place.
    static StoreOpenResult open(const StoreOptions& options);
    // A store that lives only as long as the object, for tests and for running without disk.
    static StoreOpenResult openInMemory(std::shared_ptr<spdlog::logger> logger);

    SettingsStore(SettingsStore&& other) noexcept;
    SettingsStore& operator=(SettingsStore&& other) noexcept;
    ~SettingsStore();

    StoreStatus setInt(std::string_view key, int value);
    StoreStatus setFloat(std::string_view key, float value);
    StoreStatus setString(std::string_view key, std::string_view value);

    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;

    bool hasKey(std::string_view key) const;
    StoreStatus deleteKey(std::string_view key);
    StoreStatus deleteAll();

    // The database file; empty for an in-memory store.
    const std::filesystem::path& file() const;

    struct Impl;

  private:
    explicit SettingsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

struct StoreOpenResult {
    StoreStatus status = StoreStatus::ok;
    std::optional<SettingsStore> store;  // set when status is ok
    std::filesystem::path setAsideFile;  // where a damaged store was moved; empty otherwise
};

}  // namespace store
