/*
 * Runs a real redis-server for tests and benchmarks. Construction makes the folder, picks a port
 * and then starts the server, waiting until it accepts connections. The port and folder stay the
 * same for the object's life while the process may change: kill() ends and reaps it, and start()
 * launches another at the same url().
 */
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this; it hands the server the caller's environment.
extern char** environ;

namespace test_support {

// A redis-server of its own on a free loopback port, keeping nothing on disk, in a
// temporary folder; stopped with the object (header only, so that benchmarks use it too). It can be
// killed and started again on the same port, as a store that goes away and comes back.
class RedisProcess {
  public:
    RedisProcess() : port_(freePort()) { start(); }
    ~RedisProcess() {
        // The server goes first, as its working folder and log are in the folder removed next.
        // This does nothing if a test has already killed it.
        kill(SIGTERM);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // A copy would stop the same process and remove the same folder a second time.
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    std::uint16_t port() const { return port_; }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

    // Call it again only after kill(), because pid_ remembers a single process.
    void start() {
        const std::string port = std::to_string(port_);
        const std::string dir = folder_.string();
        std::vector<std::string> args{
            "redis-server",    "--port", port,    "--bind", "127.0.0.1",  "--save",  "",
            "--appendonly",    "no",     "--dir", dir,      "--loglevel", "warning", "--logfile",
            dir + "/redis.log"};
        // These pointers lead into the strings of `args`, which must stay alive and unchanged
        // until the spawn. The closing null marks the end of the list.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "redis-server", nullptr, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start redis-server");
        waitUntilListening();
    }

    // SIGKILL to vanish at once, SIGTERM to stop.
    void kill(int signal) {
        // No process is running, either before the first start or after an earlier kill.
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        // Waiting reaps the child and returns only once it has ended, so a following start() does
        // not compete with the old process for the port.
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    // The port in `a` stays zero, so bind lets the system choose a free one and getsockname reads
    // it back. The socket is closed again so that the server can bind that port itself.
    static std::uint16_t freePort() {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            close(s);
            throw std::runtime_error("no free loopback port");
        }
        close(s);
        return ntohs(a.sin_port);
    }

    // Tries to connect about every 10 ms for up to 5 seconds. Each attempt takes a new socket,
    // because one whose connect failed cannot be relied on for another try.
    void waitUntilListening() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(port_);
            const bool up = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(s);
            if (up) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        throw std::runtime_error("redis-server did not start listening");
    }

    static std::filesystem::path freshFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brawl-redis-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so `pattern` then holds the real path.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        return pattern;
    }

    std::filesystem::path folder_ = freshFolder();
    std::uint16_t port_;
    pid_t pid_ = -1;
};

}  // namespace test_support
