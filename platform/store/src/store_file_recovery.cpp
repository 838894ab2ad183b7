/*
 * Decides whether a file can be handed to SQLite, and moves a damaged one out of the way under a
 * timestamped name. freeAsidePath picks an unused name and moveAside renames to it, so the first
 * has to run before the second.
 */
#include "store_file_recovery.hpp"

#include <array>
#include <ctime>
#include <fstream>
#include <string_view>
#include <system_error>

namespace store::detail {

namespace {

// The side files SQLite may keep next to a database, in any journal mode.
constexpr std::array<std::string_view, 3> kJournalSuffixes = {"-journal", "-wal", "-shm"};

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path result = file;
    // Plain += adds no path separator: "a.db" plus "-wal" gives "a.db-wal".
    result += suffix;
    return result;
}

bool pathExists(const std::filesystem::path& path) {
    std::error_code error;
    // Links are not followed, so a dangling link still counts as a taken name.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

bool mayBeDatabase(const std::filesystem::path& file) {
    constexpr std::string_view kHeader("SQLite format 3\0", 16);
    std::error_code error;
    if (!std::filesystem::exists(file, error) || std::filesystem::file_size(file, error) == 0) {
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    std::array<char, kHeader.size()> start{};
    in.read(start.data(), start.size());
    // A file shorter than 16 bytes fails the read and gives false, even if its bytes match so far.
    return in && std::string_view(start.data(), start.size()) == kHeader;
}

std::string timestampSuffix(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &utc);
    return std::string(text.data(), length);
}

std::filesystem::path freeAsidePath(const std::filesystem::path& file,
                                    std::chrono::system_clock::time_point when) {
    const std::string base = ".damaged-" + timestampSuffix(when);
    std::filesystem::path candidate = withSuffix(file, base);
    // The first clash tries "-2", the next "-3", until a name is free.
    for (int attempt = 2; pathExists(candidate); ++attempt) {
        candidate = withSuffix(file, base + "-" + std::to_string(attempt));
    }
    return candidate;
}

bool moveAside(const std::filesystem::path& file, const std::filesystem::path& aside) {
    std::error_code error;
    // The main file goes first, so a failure here leaves its side files still beside it.
    std::filesystem::rename(file, aside, error);
    if (error) return false;
    for (std::string_view suffix : kJournalSuffixes) {
        const auto journal = withSuffix(file, suffix);
        // Each side file keeps its suffix after the new name, so SQLite can still pair it with the
        // moved database.
        if (pathExists(journal)) std::filesystem::rename(journal, withSuffix(aside, suffix), error);
    }
    return true;
}

}  // namespace store::detail
