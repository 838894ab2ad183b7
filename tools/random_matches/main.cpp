// brawl-random-matches: many short solo matches (the autoplay pilot against six bots) with
// seeds in turn, each device frame checked against the match invariants. Exits 1 at the first
// broken rule, naming the seed, the frame and the rule; 0 when every match kept them.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include "engine/device.hpp"
#include "fighters/autoplay.hpp"
#include "match/device_setup.hpp"
#include "match/game_manager.hpp"
#include "match/match_invariants.hpp"
#include "match/prefs.hpp"
#include "match/settings_keys.hpp"
#include "match/launcher.hpp"
#include "match/statics.hpp"
#include "net/memory_network.hpp"
#include "net/server.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The same sixtieth of a second for the manual clock, rounded to whole microseconds: 1/60 s is
// about 16666.7 of them.
constexpr auto kFrameTime = std::chrono::microseconds(16667);
// Both playOne() and main() index this with seed % 3, so its length and that 3 must change
// together. Seed 1 plays lastman, 2 arena and 3 classic.
constexpr const char* kModes[] = {"classic", "lastman", "arena"};

struct Options {
    int matches = 10;
    int frames = 900;
    std::uint64_t seed = 1;
    std::string dataDir = BRAWL_GAME_DATA;
};

struct Breach {
    long long frame = 0;
    std::string what;
};

// The null sink drops whatever is logged, so these loggers add nothing to the tool's output.
std::shared_ptr<spdlog::logger> quietLogger(const std::string& name) {
    return std::make_shared<spdlog::logger>(name, std::make_shared<spdlog::sinks::null_sink_mt>());
}

engine::DeviceSettings deviceSettings(const Options& options, std::uint64_t seed,
                                      std::shared_ptr<spdlog::logger> logger) {
    engine::DeviceSettings s;
    s.name = "random-match";
    s.dataDir = options.dataDir;
    s.seed = seed;
    s.logger = std::move(logger);
    return s;
}

// One match on an in-memory network; the first broken rule, if any.
std::optional<Breach> playOne(const Options& options, std::uint64_t seed) {
    // This clock moves only where the loop advances it, so its time does not follow the machine's
    // speed. Objects declared further down hold pointers or references to earlier ones;
    // destruction in reverse order takes the device down before the connector, the server, the
    // network and the clock.
    net::ManualClock clock;
    net::MemoryNetwork network(clock, {.seed = seed});
    auto serverTransport = network.listen("server");
    net::Server server(*serverTransport, {}, {quietLogger("server"), &clock});
    auto connector = network.connector("server");
    const auto logger = quietLogger("device");
    engine::Device device(deviceSettings(options, seed, logger));
    setUpGameDevice(device, {logger, &clock, connector.get()});
    selectGameMode(Statics::of(device), kModes[seed % 3]);
    prefs(device).setString(settings_keys::kPlayerName, "Pilot");
    prefs(device).setInt(settings_keys::kFirstMatchTutorialShown, 1);
    prefs(device).setInt(settings_keys::kFirstMinionTutorialShown, 1);
    installAutoplay(device);
    device.scenes().loadScene("Loading");
    // Server, then device, then clock: both sides see the same time within a frame. The default
    // 900 frames are 15 simulated seconds.
    for (int frame = 0; frame < options.frames; ++frame) {
        server.step();
        device.tick(kFrame);
        clock.advance(kFrameTime);
        // Frames before the match exists have nothing to check but still use up options.frames.
        if (GameManager::Instance(device) == nullptr) continue;
        // Several rules can break in one frame; only the first is kept, with the device's own
        // frame count rather than the loop's index.
        if (auto found = MatchInvariants::breaches(device); !found.empty())
            return Breach{device.time().frameCount, found.front()};
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{"brawl-random-matches: seeded solo matches checked frame by frame"};
    app.add_option("--matches", options.matches, "How many matches")
        ->check(CLI::Range(1, 1'000'000))
        ->capture_default_str();
    app.add_option("--frames", options.frames, "Frames of each match")
        ->check(CLI::Range(1, 1'000'000))
        ->capture_default_str();
    app.add_option("--seed", options.seed, "Seed of the first match; the next add one")
        ->capture_default_str();
    app.add_option("--data", options.dataDir, "Folder of the game's data files");
    CLI11_PARSE(app, argc, argv);
    for (int n = 0; n < options.matches; ++n) {
        // A match is built afresh from its seed, so one number is enough to pick it out: after a
        // failure at seed 7, --seed 7 --matches 1 plays that match alone. With --seed 5 --matches
        // 3 the seeds are 5, 6 and 7, in arena, classic and lastman.
        const std::uint64_t seed = options.seed + static_cast<std::uint64_t>(n);
        if (const auto breach = playOne(options, seed)) {
            std::fprintf(stderr, "brawl-random-matches: seed %llu (%s), frame %lld: %s\n",
                         static_cast<unsigned long long>(seed), kModes[seed % 3], breach->frame,
                         breach->what.c_str());
            return 1;
        }
    }
    std::printf("brawl-random-matches: %d matches of %d frames kept every rule\n", options.matches,
                options.frames);
    return 0;
}
