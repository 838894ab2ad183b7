// brawl-fleet-swarm: light clients that keep the rooms of a fleet of brawl-server processes
// full, printing a line of figures a second.
#include <chrono>
#include <cstdio>
#include <thread>

#include <CLI/CLI.hpp>

#include "fleet_swarm.hpp"

int main(int argc, char** argv) {
    fleet_swarm::SwarmOptions options;
    double runSeconds = 60.0;
    CLI::App app{"brawl-fleet-swarm: light clients matchmaking through a fleet of servers"};
    app.add_option("--servers", options.servers, "host:port of each server, comma separated")
        ->required()
        ->delimiter(',');
    app.add_option("--clients", options.clients, "Clients in all")
        ->check(CLI::Range(1, 20'000))
        ->capture_default_str();
    app.add_option("--threads", options.threads, "Threads the clients run on")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    app.add_option("--room-size", options.roomSize, "Players of a room")
        ->check(CLI::Range(2, 16))
        ->capture_default_str();
    app.add_option("--match-seconds", options.matchSeconds, "How long a full room plays")
        ->check(CLI::Range(1.0, 3600.0))
        ->capture_default_str();
    app.add_option("--seconds", runSeconds, "How long the swarm runs")
        ->check(CLI::Range(1.0, 86'400.0))
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    fleet_swarm::SwarmTally tally;
    // Runs beside the printing loop. It uses options and tally by reference, so both are declared
    // before it and outlive the thread.
    std::jthread swarm([&](std::stop_token stop) { fleet_swarm::runSwarm(options, tally, stop); });
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t madeBefore = 0;
    // The cast drops a fraction: 90.7 seconds give 90 lines.
    for (int second = 1; second <= static_cast<int>(runSeconds); ++second) {
        // Each deadline counts from start, so the time spent printing does not add up.
        std::this_thread::sleep_until(start + std::chrono::seconds(second));
        const std::uint64_t made = tally.matchesMade.load();
        // Rooms come from a whole-number division: 10 playing clients in rooms of 4 print as 2.
        // playing is read twice, so the rooms and clients on one line can come from slightly
        // different moments.
        std::printf(
            "swarm %3ds: %lld rooms playing (%lld clients), %llu matches made (+%llu), %llu "
            "connections lost, %llu joins refused, %llu error lines\n",
            second, static_cast<long long>(tally.playing.load() / options.roomSize),
            static_cast<long long>(tally.playing.load()), static_cast<unsigned long long>(made),
            static_cast<unsigned long long>(made - madeBefore),
            static_cast<unsigned long long>(tally.linksLost.load()),
            static_cast<unsigned long long>(tally.joinsRefused.load()),
            static_cast<unsigned long long>(tally.errorLines.load()));
        // Flushed so that each line shows at once even when the output goes to a pipe or a file.
        std::fflush(stdout);
        madeBefore = made;
    }
    // runSwarm() returns only after this request, and the join makes the counts final before the
    // last read.
    swarm.request_stop();
    swarm.join();
    // A run that made no match at all exits as failed.
    return tally.matchesMade.load() > 0 ? 0 : 1;
}
