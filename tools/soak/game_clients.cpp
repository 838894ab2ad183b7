/*
 * Keeps a set of game devices playing matches on a running server, one thread per device. A thread
 * waits out its stagger, builds a fresh device, ticks it in real time until its match is over, it
 * gives up or a stop is requested, and then begins again. Matches played out and error lines in
 * the devices' logs go into the shared tally. The call returns once a stop has been requested and
 * the threads have been joined.
 */
#include "game_clients.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/device.hpp"
#include "fighters/autoplay.hpp"
#include "frame_pace.hpp"
#include "match/device_setup.hpp"
#include "match/game_manager.hpp"
#include "match/match_record.hpp"
#include "match/prefs.hpp"
#include "match/launcher.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "net/enet_connector.hpp"

namespace soak {

namespace {

constexpr int kHumansPerRoom = 4;
// 3600 frames, about a minute at 60 a second.
constexpr int kGiveUpFrames = 60 * 60;  // a device that never gets into a match
// Multiplied by index % 4, so devices 0 to 3 wait 0, 1.5, 3 and 4.5 seconds, before each match and
// not just the first.
constexpr auto kStagger = std::chrono::milliseconds(1500);

engine::DeviceSettings deviceSettings(int index, std::shared_ptr<spdlog::logger> logger) {
    engine::DeviceSettings s;
    s.name = "soak-game-" + std::to_string(index);
    s.dataDir = BRAWL_GAME_DATA;
    s.seed = static_cast<std::uint64_t>(index) + 1;
    s.logger = std::move(logger);
    return s;
}

// One match of one device, start to end; true when it was played out.
bool playOneMatch(const GameClientOptions& options, int index, Tally& tally,
                  const std::stop_token& stop) {
    auto logger = std::make_shared<spdlog::logger>(
        "game", std::make_shared<ErrorCounter>(tally.clientErrors));
    net::SteadyClock clock;
    net::EnetConnector connector(logger);
    engine::Device device(deviceSettings(index, logger));
    setUpGameDevice(device, {logger, &clock, &connector});
    selectGameMode(Statics::of(device), options.mode);
    LaunchSettings::of(device).serverAddress = options.server;
    // Two devices ask for a match of 2 humans, ten devices for matches of 4.
    LaunchSettings::of(device).humans = std::min(options.count, kHumansPerRoom);
    prefs(device).setString(settings_keys::kPlayerName, "pilot-" + std::to_string(index));
    installAutoplay(device);
    device.scenes().loadScene("Loading");
    int played = 0;
    auto next = Clock::now();
    for (int frame = 0; !stop.stop_requested(); ++frame) {
        device.tick(kFrameSeconds);
        const GameManager* match = GameManager::Instance(device);
        // Counting starts when the minions are there, so loading and waiting for a room do not use
        // up matchFrames.
        if (match != nullptr && match->minionsInstantiated) ++played;
        if (MatchRecord::of(device).ended || played >= options.matchFrames) return true;
        if (played == 0 && frame > kGiveUpFrames) return false;
        // A late frame moves the schedule to now, so lost time is not made up with a burst of
        // ticks.
        next = std::max(next + kFrame, Clock::now());
        std::this_thread::sleep_until(next);
    }
    return false;
}

}  // namespace

void runGameClients(const GameClientOptions& options, Tally& tally, std::stop_token stop) {
    std::vector<std::jthread> devices;
    for (int i = 0; i < options.count; ++i) {
        devices.emplace_back([&options, &tally, i, stop] {
            while (!stop.stop_requested()) {
                // Devices that all look for a room at once each make their own and wait
                // there: they set out one after another, as players do.
                std::this_thread::sleep_for(kStagger * (i % kHumansPerRoom));
                if (playOneMatch(options, i, tally, stop)) ++tally.gameMatchesDone;
            }
        });
    }
}

}  // namespace soak
