// brawl-soak: many clients against one brawl-server on loopback for a bounded time. Honest
// protocol clients matchmake and play the game's traffic with random drops and rejoins, real
// game devices play autoplayed matches, and a share of rogues send malformed packets and
// floods. Every few seconds it prints the server's memory and CPU and what the clients did;
// it exits 1 when the server died, an honest client logged an error, or no match was played.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <CLI/CLI.hpp>

#include "game_clients.hpp"
#include "server_process.hpp"
#include "swarm.hpp"

namespace {

// The command line fills these. The server address and the client counts inside swarm and game are
// not options of their own: main() derives them after parsing.
struct Options {
    int clients = 200;
    double seconds = 120.0;
    double rogueShare = 0.1;
    int gameClients = 4;
    int threads = 4;
    int port = 27901;
    double sampleSeconds = 10.0;
    std::string serverProgram = BRAWL_SERVER_PROGRAM;
    std::string serverLog = "brawl-soak-server.log";
    soak::SwarmOptions swarm;
    soak::GameClientOptions game;
};

// The CPU figure covers only the time since the previous sample, so the caller keeps lastCpu and
// lastT between calls and this updates them. Going from 12 to 15 CPU seconds in 10 s of wall time
// prints 30%. A server busy on several cores can pass 100%.
void printSample(double t, const soak::ServerProcess& server, double& lastCpu, double& lastT,
                 const soak::Tally& tally) {
    const double cpu = server.cpuSeconds();
    // Without the comparison, two samples at the same time would divide by zero.
    const double share = t > lastT ? 100.0 * (cpu - lastCpu) / (t - lastT) : 0.0;
    std::printf(
        "%6.0f s  server %6.1f MB %5.1f%% CPU | lobby %6llu churned %5llu | matches %4llu "
        "done, %3llu plays cut, game %3llu | junk %7llu flood %8llu | client errors %llu\n",
        t, server.residentMb(), share, static_cast<unsigned long long>(tally.connections.load()),
        static_cast<unsigned long long>(tally.churned.load()),
        static_cast<unsigned long long>(tally.matchesDone()),
        static_cast<unsigned long long>(tally.memberPlaysCut.load()),
        static_cast<unsigned long long>(tally.gameMatchesDone.load()),
        static_cast<unsigned long long>(tally.junkPackets.load()),
        static_cast<unsigned long long>(tally.floodPackets.load()),
        static_cast<unsigned long long>(tally.clientErrors.load()));
    // Output to a pipe or a file is buffered in blocks; the flush makes the line show up while the
    // soak still runs.
    std::fflush(stdout);
    lastCpu = cpu;
    lastT = t;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"brawl-soak: many clients against one brawl-server on loopback"};
    app.add_option("--clients", o.clients, "Protocol clients, honest and rogue")
        ->check(CLI::Range(0, 4000))
        ->capture_default_str();
    app.add_option("--seconds", o.seconds, "How long")
        ->check(CLI::Range(1.0, 86'400.0))
        ->capture_default_str();
    app.add_option("--rogue-share", o.rogueShare, "Share of the clients that misbehave")
        ->check(CLI::Range(0.0, 1.0))
        ->capture_default_str();
    app.add_option("--game-clients", o.gameClients, "Real game devices with the autoplay pilot")
        ->check(CLI::Range(0, 64))
        ->capture_default_str();
    app.add_option("--game-mode", o.game.mode, "classic, lastman or arena")
        ->check(CLI::IsMember({"classic", "lastman", "arena"}))
        ->capture_default_str();
    app.add_option("--game-frames", o.game.matchFrames, "Frames a game device plays a match")
        ->capture_default_str();
    app.add_option("--match-seconds", o.swarm.matchSeconds, "How long a full room plays")
        ->capture_default_str();
    app.add_option("--churn", o.swarm.churnPerSecond,
                   "Chance per second that an honest client drops and rejoins")
        ->capture_default_str();
    app.add_option("--threads", o.threads, "Threads that drive the protocol clients")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    app.add_option("--port", o.port, "Loopback port of the server")
        ->check(CLI::Range(1, 65535))
        ->capture_default_str();
    app.add_option("--sample", o.sampleSeconds, "Seconds between report lines")
        ->capture_default_str();
    app.add_option("--server-program", o.serverProgram, "The brawl-server to run")
        ->capture_default_str();
    app.add_option("--server-log", o.serverLog, "Where the server's log goes")
        ->capture_default_str();
    app.add_option("--seed", o.swarm.seed, "Seed of the clients' choices")->capture_default_str();
    // On a bad option or --help this macro returns from main(), before a server is started.
    CLI11_PARSE(app, argc, argv);

    const std::string address = "127.0.0.1:" + std::to_string(o.port);
    o.swarm.server = o.game.server = address;
    // The cast rounds down and the honest clients take the rest, so the two always add up to
    // --clients: 200 at 0.1 gives 20 rogues and 180 honest, 15 at 0.1 gives 1 and 14.
    o.swarm.rogues = static_cast<int>(o.clients * o.rogueShare);
    o.swarm.honest = o.clients - o.swarm.rogues;
    o.game.count = o.gameClients;
    // Room for the protocol clients and the game devices, with 64 to spare: the defaults give 200
    // + 4 + 64 = 268. The same number limits the rooms, which is enough even if each client sits
    // in a room alone.
    const int capacity = o.clients + o.gameClients + 64;
    soak::ServerProcess server(o.serverProgram,
                               {"--port", std::to_string(o.port), "--max-clients",
                                std::to_string(capacity), "--max-rooms", std::to_string(capacity),
                                "--max-per-address", "0", "--stats", "10", "--log-level", "info"},
                               o.serverLog);
    // Time for a server that cannot start to exit, so that the check below sees it. A program that
    // cannot be executed ends the child at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!server.running()) {
        std::fprintf(stderr, "brawl-soak: the server did not start (see %s)\n",
                     o.serverLog.c_str());
        return 1;
    }
    std::printf("brawl-soak: %d honest and %d rogue clients, %d game devices, %.0f s against %s\n",
                o.swarm.honest, o.swarm.rogues, o.gameClients, o.seconds, address.c_str());
    // Declared outside the block below because both threads write to it until they are joined, and
    // the totals are read after that.
    soak::Tally tally;
    bool serverDied = false;
    {
        // At the end of the block the jthread destructors request a stop and join, the game
        // devices first and then the swarm. The server is still up while the clients leave, and
        // the counters no longer change when the summary reads them.
        std::jthread swarm(
            [&](std::stop_token stop) { soak::runSwarm(o.swarm, o.threads, tally, stop); });
        std::jthread game([&](std::stop_token stop) { soak::runGameClients(o.game, tally, stop); });
        const auto start = std::chrono::steady_clock::now();
        double lastCpu = server.cpuSeconds();
        double lastT = 0.0;
        // The last sleep is cut to what remains: 25 seconds sampled every 10 sleep 10, 10 and
        // about 5. Time is read from the clock after each sleep, not summed, so the cost of
        // printing does not pile up.
        for (double t = 0.0; t < o.seconds && !serverDied;) {
            std::this_thread::sleep_for(
                std::chrono::duration<double>(std::min(o.sampleSeconds, o.seconds - t)));
            t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // A dead server ends the loop without a sample, as there is no process left to
            // measure.
            serverDied = !server.running();
            if (!serverDied) printSample(t, server, lastCpu, lastT, tally);
        }
    }
    // Read before stop(), which forgets the process id that the memory figure is looked up by.
    const double memory = server.residentMb();
    const int status = server.stop();
    // One match of either kind is enough. Protocol matches are whole rooms of four plays, so 3
    // plays count as none and 7 as one.
    const bool played = tally.matchesDone() + tally.gameMatchesDone > 0;
    std::printf(
        "brawl-soak: server %s (exit %d, %.1f MB at the end); %llu matches played out, "
        "%llu game matches, %llu client errors\n",
        serverDied ? "DIED" : "stopped", status, memory,
        static_cast<unsigned long long>(tally.matchesDone()),
        static_cast<unsigned long long>(tally.gameMatchesDone.load()),
        static_cast<unsigned long long>(tally.clientErrors.load()));
    // The conditional applies to the whole chain of ||, so a single failed condition gives 1. A
    // server that ends with a nonzero status fails the soak even if it ran to the end.
    return serverDied || status != 0 || tally.clientErrors > 0 || !played ? 1 : 0;
}
