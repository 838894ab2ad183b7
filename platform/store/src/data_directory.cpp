/*
 * Picks the data directory from the option or the environment, then creates it. Choosing touches
 * no files, and the environment comes in as a function, so the order of precedence can be
 * exercised without changing the process.
 */
#include "store/data_directory.hpp"

#include <cstdlib>
#include <system_error>

namespace store {

namespace {

std::optional<std::string> nonEmpty(const EnvironmentLookup& environment, std::string_view name) {
    auto value = environment(name);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

std::optional<std::filesystem::path> chooseDataDirectory(
    const std::optional<std::filesystem::path>& explicitPath,
    const EnvironmentLookup& environment) {
    if (explicitPath && !explicitPath->empty()) return *explicitPath;
    if (auto own = nonEmpty(environment, "BRAWL_DATA_DIR")) return std::filesystem::path(*own);
    if (auto xdg = nonEmpty(environment, "XDG_DATA_HOME")) {
        std::filesystem::path base(*xdg);
        // A relative value drops through to HOME instead of failing.
        if (base.is_absolute()) return base / "brawl";
    }
    if (auto home = nonEmpty(environment, "HOME")) {
        return std::filesystem::path(*home) / ".local" / "share" / "brawl";
    }
    return std::nullopt;
}

bool ensureDirectory(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // Creating a directory that already exists is no error, so success is judged by what is at the
    // path afterwards. The error_code overloads report failures without throwing.
    return !error && std::filesystem::is_directory(path, error);
}

}  // namespace

EnvironmentLookup processEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        // getenv needs a terminated string; names are short, so the copy costs nothing.
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
}

DataDirectoryResult resolveDataDirectory(const std::optional<std::filesystem::path>& explicitPath,
                                         const EnvironmentLookup& environment) {
    auto chosen = chooseDataDirectory(explicitPath, environment);
    // The choice is final: when the chosen directory cannot be created, the next candidate is not
    // tried.
    if (!chosen || !ensureDirectory(*chosen)) return {StoreStatus::directoryUnavailable, {}};
    return {StoreStatus::ok, *chosen};
}

std::filesystem::path settingsFilePath(const std::filesystem::path& dataDirectory) {
    return dataDirectory / kSettingsFileName;
}

}  // namespace store
