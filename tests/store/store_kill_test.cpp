/*
 * Checks that a write reported as ok survives the sudden death of its process. Each round forks a
 * child that writes numbered keys and sends each number through a pipe once its write succeeded.
 * The parent collects a random number of reports, kills the child, drains the pipe, then reopens
 * the store and looks for the reported keys.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>

#include "store/data_directory.hpp"
#include "store/settings_store.hpp"
#include "store_test_support.hpp"

namespace store {
namespace {

std::string keyFor(std::int32_t i) {
    return "k" + std::to_string(i);
}

// The child writes keys forever and reports each write that returned ok through the pipe.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& directory, int reportFd) {
    // The null sink keeps the child's log lines out of the test's output.
    auto logger =
        std::make_shared<spdlog::logger>("child", std::make_shared<spdlog::sinks::null_sink_mt>());
    auto opened = SettingsStore::open({directory, logger});
    // _exit skips destructors and exit handlers, so the child cannot remove the temporary folder
    // it shares with the parent. The distinct codes tell from the wait status which step failed.
    if (!opened.store) _exit(2);
    for (std::int32_t i = 0;; ++i) {
        // The write must succeed before it is reported. A kill between the two leaves a stored but
        // unreported key, which the parent does not check.
        if (opened.store->setInt(keyFor(i), i) != StoreStatus::ok) _exit(3);
        if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
    }
}

// Kills the child on every way out of the test, so a failed assertion leaves no writer behind.
struct ChildGuard {
    pid_t pid;
    ~ChildGuard() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

bool readReport(int fd, std::int32_t& value) {
    return read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

TEST(StoreKill, ReportedWritesSurviveSigkillAtARandomMoment) {
    // The seed goes into the failure trace, so a failing choice of random numbers can be repeated.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 3; ++round) {
        testing::TempDirectory directory;
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeFds[0]);
            writeUntilKilled(directory.path(), pipeFds[1]);
        }
        // Declared after the folder, so on an early exit the child is dead before the folder is
        // removed.
        ChildGuard guard{pid};
        // While the parent held a write end, the draining loop below would never see end of file
        // and would block.
        close(pipeFds[1]);

        // Let a random number of writes land, then kill somewhere inside the next ones.
        const int reportsBeforeKill = std::uniform_int_distribution<int>(1, 60)(random);
        std::vector<std::int32_t> reported;
        std::int32_t value = 0;
        while (static_cast<int>(reported.size()) < reportsBeforeKill &&
               readReport(pipeFds[0], value)) {
            reported.push_back(value);
        }
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
        kill(pid, SIGKILL);
        int waitStatus = 0;
        waitpid(pid, &waitStatus, 0);
        // The child is already reaped, and its pid may be reused, so the guard must not signal it
        // again.
        guard.pid = 0;
        ASSERT_TRUE(WIFSIGNALED(waitStatus)) << "child left early, status " << waitStatus;
        while (readReport(pipeFds[0], value)) reported.push_back(value);
        close(pipeFds[0]);

        const auto file = settingsFilePath(directory.path());
        EXPECT_TRUE(testing::passesIntegrityCheck(file));
        testing::LogRecorder log{"store-test"};
        auto opened = SettingsStore::open({directory.path(), log.logger});
        ASSERT_EQ(opened.status, StoreStatus::ok);
        EXPECT_TRUE(opened.setAsideFile.empty());
        // Without at least one report the loop below would check nothing and still pass.
        ASSERT_FALSE(reported.empty());
        for (std::int32_t i : reported) {
            ASSERT_TRUE(opened.store->hasKey(keyFor(i))) << "lost reported write " << i;
            EXPECT_EQ(opened.store->getInt(keyFor(i)), i);
        }
    }
}

}  // namespace
}  // namespace store
