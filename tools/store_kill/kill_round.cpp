/*
 * Tests that writes a settings store has confirmed survive the sudden death of the writing
 * process. A forked child writes numbered keys and sends each confirmed number through a pipe. The
 * parent reads a random count of reports, kills the child, drains the pipe and only then opens the
 * store to look for the reported keys. The result holds the first problem found, if any, and in
 * the checks after the kill the number of reports.
 */
#include "kill_round.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "store/data_directory.hpp"
#include "store/settings_store.hpp"

namespace store_kill {

namespace {

std::string keyFor(std::int32_t i) {
    return "k" + std::to_string(i);
}

std::shared_ptr<spdlog::logger> quietLogger() {
    return std::make_shared<spdlog::logger>("kill",
                                            std::make_shared<spdlog::sinks::null_sink_mt>());
}

// The child writes keys forever and reports each write that returned ok through the pipe.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& directory, int reportFd) {
    auto opened = store::SettingsStore::open({directory, quietLogger()});
    if (!opened.store) _exit(2);
    // Key k7 holds 7, so the number in a report is enough to check both key and value.
    for (std::int32_t i = 0;; ++i) {
        if (opened.store->setInt(keyFor(i), i) != store::StoreStatus::ok) _exit(3);
        // The report follows the confirmed write, never the other way round. A kill between the
        // two leaves a key that was not reported, which the check does not look at.
        if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
    }
}

// False at the end of the pipe, which comes when the child is gone and the buffer is empty.
bool readReport(int fd, std::int32_t& value) {
    return read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

KillRound failed(std::string problem, std::size_t reported = 0) {
    return {false, std::move(problem), reported};
}

// Every reported write is in the store the killed writer left.
KillRound checkAfterKill(const std::filesystem::path& directory,
                         const std::vector<std::int32_t>& reported) {
    // The file is checked before the store opens it, so the verdict is on what the killed writer
    // left.
    if (!passesIntegrityCheck(store::settingsFilePath(directory)))
        return failed("the store fails the integrity check", reported.size());
    auto opened = store::SettingsStore::open({directory, quietLogger()});
    if (!opened.store) return failed("the store does not open", reported.size());
    if (!opened.setAsideFile.empty()) return failed("the store was set aside", reported.size());
    // With no reports there is nothing to verify, so the round fails instead of passing empty.
    if (reported.empty()) return failed("the writer reported no write before it was killed");
    for (std::int32_t i : reported) {
        // hasKey() is asked too because k0 holds 0, a value that alone might not show that the key
        // is missing.
        if (!opened.store->hasKey(keyFor(i)) || opened.store->getInt(keyFor(i)) != i)
            return failed("lost reported write " + std::to_string(i), reported.size());
    }
    return {true, {}, reported.size()};
}

}  // namespace

KillRound runKillRound(const std::filesystem::path& directory, std::mt19937& random) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return failed("no pipe");
    const pid_t pid = fork();
    if (pid < 0) return failed("no fork");
    if (pid == 0) {
        close(pipeFds[0]);
        writeUntilKilled(directory, pipeFds[1]);
    }
    // While the parent held a write end open, the pipe would never end and the draining loop below
    // would block forever.
    close(pipeFds[1]);
    // Let a random number of writes land, then kill somewhere inside the next ones.
    const int reportsBeforeKill = std::uniform_int_distribution<int>(1, 60)(random);
    std::vector<std::int32_t> reported;
    std::int32_t value = 0;
    while (static_cast<int>(reported.size()) < reportsBeforeKill && readReport(pipeFds[0], value))
        reported.push_back(value);
    // Up to 3 ms, so that the kill falls at varying points of the child's work.
    usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
    kill(pid, SIGKILL);
    int waitStatus = 0;
    waitpid(pid, &waitStatus, 0);
    while (readReport(pipeFds[0], value)) reported.push_back(value);
    close(pipeFds[0]);
    // This must be a death by signal. The number in the message is the raw wait status: on Linux
    // an exit with 2 shows as 512.
    if (!WIFSIGNALED(waitStatus))
        return failed("the writer left early, status " + std::to_string(waitStatus));
    return checkAfterKill(directory, reported);
}

bool passesIntegrityCheck(const std::filesystem::path& file) {
    sqlite3* connection = nullptr;
    // Without the create flag a missing file fails here instead of passing as a new, empty
    // database. SQLite can hand back a connection even when opening fails, hence the close.
    if (sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(connection);
        return false;
    }
    sqlite3_stmt* check = nullptr;
    bool ok = false;
    if (sqlite3_prepare_v2(connection, "PRAGMA integrity_check", -1, &check, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        ok = verdict != nullptr && std::string(verdict) == "ok";
    }
    sqlite3_finalize(check);
    sqlite3_close(connection);
    return ok;
}

}  // namespace store_kill
