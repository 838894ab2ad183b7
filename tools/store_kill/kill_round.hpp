#pragma once

#include <cstddef>
#include <filesystem>
#include <random>
#include <string>

namespace store_kill {

struct KillRound {
    bool ok = false;
    std::string problem;       // what went wrong when not ok
    std::size_t reported = 0;  // writes the killed writer had reported done
};

// One round of the kill test in `directory` (empty, existing): a child process writes keys
// into a settings store and reports each write that returned ok; it is killed with SIGKILL at
// a random moment; then the store must pass SQLite's integrity check, open without being set
// aside, and hold every reported write.
KillRound runKillRound(const std::filesystem::path& directory, std::mt19937& random);

// SQLite's full integrity check on a store file, outside the store.
bool passesIntegrityCheck(const std::filesystem::path& file);

}  // namespace store_kill
