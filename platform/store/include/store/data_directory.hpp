#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "store/store_status.hpp"

namespace store {

// Looks up one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment, for production use. Tests pass their own lookup instead.
EnvironmentLookup processEnvironment();

struct DataDirectoryResult {
    StoreStatus status = StoreStatus::ok;
    std::filesystem::path path;  // empty unless status is ok
};

// Chooses the user's data directory and creates it when missing. The first that applies
// wins: `explicitPath` (the command-line option), $BRAWL_DATA_DIR, $XDG_DATA_HOME/brawl,
// $HOME/.local/share/brawl. Empty variables count as unset, and a relative XDG_DATA_HOME is
// ignored as the XDG rules require. Fails with directoryUnavailable when nothing applies or
// the directory cannot be created.
DataDirectoryResult resolveDataDirectory(const std::optional<std::filesystem::path>& explicitPath,
                                         const EnvironmentLookup& environment);

// The settings file inside a data directory.
inline constexpr std::string_view kSettingsFileName = "settings.sqlite";
std::filesystem::path settingsFilePath(const std::filesystem::path& dataDirectory);

}  // namespace store
