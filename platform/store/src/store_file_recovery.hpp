#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace store::detail {

// True for a missing or empty file and for one that starts with SQLite's header. Checked
// before SQLite opens the file, because SQLite clears the side files of a database it cannot
// read, and a damaged store keeps them for whoever looks into it.
bool mayBeDatabase(const std::filesystem::path& file);

// "20240131T235959Z": sortable, and safe in a file name on every platform.
std::string timestampSuffix(std::chrono::system_clock::time_point when);

// A name beside `file` that nothing uses yet: "<file>.damaged-<timestamp>", with "-2", "-3"...
// added when a file of that name already exists, so an earlier set-aside file is never replaced.
std::filesystem::path freeAsidePath(const std::filesystem::path& file,
                                    std::chrono::system_clock::time_point when);

// Renames `file` to `aside`, and its journal files along with it, so that a stale journal can
// never be played back into the fresh store. Nothing is deleted. Returns false when the main
// file could not be renamed.
bool moveAside(const std::filesystem::path& file, const std::filesystem::path& aside);

}  // namespace store::detail
