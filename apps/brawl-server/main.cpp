// brawl-server: one process hosting many rooms. It serves until SIGINT or SIGTERM, then
// says goodbye to every client and exits 0; bad options or an unusable address exit 1.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "net/clock.hpp"
#include "net/enet_transport.hpp"
#include "net/server.hpp"
#include "server_leaderboards.hpp"
#include "server_options.hpp"

namespace {

std::shared_ptr<spdlog::logger> makeLogger(const std::string& level) {
    auto logger = std::make_shared<spdlog::logger>(
        "brawl-server", std::make_shared<spdlog::sinks::stdout_color_sink_mt>());
    // from_str turns a name it doesn't know into off, which would silence the server; the option
    // parser lets through just the six names it understands.
    logger->set_level(spdlog::level::from_str(level));
    logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    // Lines at info and above are flushed as they are logged, while debug and trace lines may sit
    // in the buffer until the next such line.
    logger->flush_on(spdlog::level::info);
    return logger;
}

// Blocked in every thread, so that the main thread alone takes them, in waitForStop.
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Returns the signal that arrived, or 0 when `seconds` (if above 0) ran out first.
int waitForStop(const sigset_t& signals, double seconds) {
    // Zero or less means no time limit, so the call blocks until one of the signals in the set is
    // pending.
    if (seconds <= 0.0) {
        int received = 0;
        return sigwait(&signals, &received) == 0 ? received : 0;
    }
    timespec timeout{};
    // The cast drops the fraction, which the next line turns into nanoseconds: 2.5 gives tv_sec 2
    // and tv_nsec 500,000,000.
    timeout.tv_sec = static_cast<std::time_t>(seconds);
    timeout.tv_nsec = static_cast<long>((seconds - static_cast<double>(timeout.tv_sec)) * 1e9);
    for (;;) {
        const int received = sigtimedwait(&signals, nullptr, &timeout);
        if (received > 0) return received;
        // Running out of time also comes back as -1, with errno EAGAIN, and ends the wait; EINTR
        // means some other signal's handler ran, so the loop waits again.
        if (errno != EINTR) return 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    ServerOptions options;
    // The test is whether a code is present, not its value: --help yields an optional holding 0
    // and still leaves here.
    if (auto exitCode = parseServerOptions(argc, argv, options)) return *exitCode;
    auto log = makeLogger(options.logLevel);

    const sigset_t signals = stopSignals();
    // New threads inherit this mask, so it must be set before any thread starts. A thread with
    // SIGTERM unblocked could receive it, and the default action would kill the process without a
    // goodbye.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    auto transport = net::EnetServerTransport::create(transportOptions(options), log);
    if (!transport) {
        log->error("not serving ({})", net::statusName(transport.status()));
        return 1;
    }
    std::string error;
    // Declared before the server, which is handed a pointer into it, so that it is destroyed after
    // the server.
    const auto leaderboards = openLeaderboards(options, log, error);
    if (!leaderboards) {
        log->error("not serving: {}", error);
        return 1;
    }
    net::SteadyClock clock;
    net::Server server(**transport, options.config,
                       net::ServerDependencies{log, &clock, &leaderboards->services});
    log->info("serving on {}:{} with {} ENet host(s) (up to {} clients in {} rooms of {})",
              options.bindAddress, (*transport)->port(), (*transport)->hostCount(),
              options.config.limits.maxClients, options.config.limits.maxRooms,
              options.config.limits.maxPlayersPerRoom);

    std::jthread loop([&server](std::stop_token stop) { server.run(stop); });
    const int received = waitForStop(signals, options.runSeconds);
    log->info("stopping ({})", received == 0 ? "time is up" : strsignal(received));
    // The stop token ends server.run; the join must come before the statistics are read, so that
    // the totals are final and no other thread is still changing them.
    loop.request_stop();
    loop.join();
    const net::ServerStats stats = server.stats();
    log->info("stopped: {} sessions closed; {} messages in, {} out, {} dropped", stats.sessions,
              stats.messagesIn, stats.messagesOut, stats.dropped);
    return 0;
}
