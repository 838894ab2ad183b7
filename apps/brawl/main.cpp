// brawl: the game. It starts a device with the game's layers and runs it in a window, or
// headless frame by frame with a fixed frame time: the menu's play joins a match (through an
// embedded server unless --server names one), and once the match is over and the device is
// back at the menu, or --frames runs out, it prints a summary.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "data_check.hpp"
#include "engine/data_files.hpp"
#include "engine/device.hpp"
#include "engine/log.hpp"
#include "fighters/autoplay.hpp"
#include "match/device_setup.hpp"
#include "match/game_manager.hpp"
#include "match/game_modes.hpp"
#include "match/launcher.hpp"
#include "match/match_record.hpp"
#include "match/play_stand_in.hpp"
#include "match/prefs.hpp"
#include "match/scene_names.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "net/clock.hpp"
#include "net/enet_connector.hpp"
#include "options.hpp"
#include "push/local_push.hpp"
#include "render/draw_quality.hpp"
#include "store/data_directory.hpp"
#include "store/settings_store.hpp"
#include "windowed.hpp"

namespace {

constexpr float kHeadlessFrameTime = 1.0f / 60.0f;
constexpr int kDefaultFrames = 1800;                // modes without a clock: 30 s of play
constexpr int kClassicFrameCeiling = 60 * 60 * 10;  // a Classic match that never ends

std::string defaultDataDir() {
    return BRAWL_GAME_DATA;
}

void installStore(engine::Device& device, const Options& options,
                  const std::shared_ptr<spdlog::logger>& logger) {
    std::optional<std::filesystem::path> chosen;
    if (!options.storeDir.empty()) chosen = options.storeDir;
    const auto folder = store::resolveDataDirectory(chosen, store::processEnvironment());
    if (folder.status != store::StoreStatus::ok) {
        device.log().warn("No folder for the settings store: settings last for this run only");
        return;
    }
    auto opened = store::SettingsStore::open({.directory = folder.path, .logger = logger});
    if (!opened.store) {
        device.log().warn("Settings store unavailable: settings last for this run only");
        return;
    }
    installPrefs(device, std::move(*opened.store));
}

// What the end screen's close button does: leave the room, which leads back to the menu.
bool closeEndScreen(engine::Device& device) {
    GameManager* match = GameManager::Instance(device);
    if (match == nullptr) return false;
    match->LeaveRoom();
    return true;
}

bool endsByClock(engine::Device& device) {
    return gameModeRules(Statics::of(device)).clockSeconds > 0.0f;
}

// A mode with a clock ends by it; the other modes run for --frames.
int frameBudget(engine::Device& device, const Options& options) {
    if (options.frames > 0) return options.frames;
    return endsByClock(device) ? kClassicFrameCeiling : kDefaultFrames;
}

// Members of one match must run at the same speed, so a match with other humans keeps to
// real time; alone against bots the frames run as fast as they can once the match is on.
// Before that, frames wait for the network in real time, as a player's would.
bool keepsToRealTime(engine::Device& device, const Options& options) {
    return options.humans > 1 || Statics::of(device).userCount > 1 ||
           GameManager::Instance(device) == nullptr;
}

// A run plays one match: from the menu into it, and once it is over (its end screen closed,
// or this device's fighter knocked out) back to the menu, where the run stops.
void runHeadless(engine::Device& device, const Options& options) {
    const int frames = frameBudget(device, options);
    const auto frameTime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<float>(kHeadlessFrameTime));
    auto next = std::chrono::steady_clock::now();
    bool closed = false;
    for (int i = 0; i < frames && !device.facts().quitRequested; ++i) {
        device.tick(kHeadlessFrameTime);
        if (!device.data().faults().empty() || backAtMenuAfterMatch(device)) break;
        if (MatchRecord::of(device).ended && !closed) closed = closeEndScreen(device);
        if (keepsToRealTime(device, options)) {
            next = std::max(next, std::chrono::steady_clock::now() - frameTime) + frameTime;
            std::this_thread::sleep_until(next);
        }
    }
}

// Nobody reads the first-time tutorials of a headless run, and they pause play until the
// player drags.
void skipFirstTimeTutorials(engine::Device& device) {
    prefs(device).setInt(settings_keys::kFirstMatchTutorialShown, 1);
    prefs(device).setInt(settings_keys::kFirstMinionTutorialShown, 1);
}

// A level chosen on the command line is a hand-made choice, which the menu's AutoQuality
// applies; a run that starts past the menu applies it at once.
void chooseQuality(engine::Device& device, const Options& options) {
    if (options.quality < 0) return;
    prefs(device).setInt(settings_keys::kQuality, options.quality);
    if (!options.scene.empty()) render::setQualityLevel(device, options.quality, true);
}

bool writeReport(const std::string& path, const MatchRecord& record) {
    std::ofstream out(path);
    // Names reach the record from other players and the store: a byte that is not UTF-8 is
    // written as U+FFFD rather than making the writer throw.
    out << toJson(record).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return static_cast<bool>(out);
}

// A run that met a broken data file cannot have played what it was asked to.
bool reportDataFaults(const std::vector<std::string>& faults) {
    for (const std::string& fault : faults)
        std::fprintf(stderr, "brawl: broken data: %s\n", fault.c_str());
    return !faults.empty();
}

int checkDataOnly(engine::Device& device) {
    const DataCheck check = checkGameData(device);
    if (reportDataFaults(check.faults)) return 1;
    std::printf("brawl: %d data files read, none broken\n", check.files);
    return 0;
}

int finish(engine::Device& device, const Options& options) {
    if (reportDataFaults(device.data().faults())) return 1;
    const MatchRecord record = reportedRecord(device);
    std::printf("brawl: %lld frames\n%s", static_cast<long long>(device.time().frameCount),
                describe(record).c_str());
    if (!options.report.empty() && !writeReport(options.report, record)) {
        std::fprintf(stderr, "brawl: cannot write the report to %s\n", options.report.c_str());
        return 1;
    }
    if (endsByClock(device) && options.frames <= 0 && !record.ended && !record.knockedOut) {
        std::fprintf(stderr, "brawl: the match did not end\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto exitCode = parseOptions(argc, argv, options)) return *exitCode;

    engine::LogSettings log;
    log.file = options.logFile;
    engine::parseLogLevel(options.logLevel, log.level);
    engine::DeviceSettings settings;
    settings.name = "brawl";
    settings.dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    settings.seed = options.seed;
    settings.logger = engine::makeLogger(log);
    settings.facts = engine::readMachineFacts();
    auto logger = settings.logger;
    engine::Device device(std::move(settings));

    net::SteadyClock clock;
    net::EnetConnector connector(logger);
    setUpGameDevice(device, {logger, &clock, &connector});
    installStore(device, options, logger);
    if (!options.name.empty()) prefs(device).setString(settings_keys::kPlayerName, options.name);
    chooseQuality(device, options);
    selectGameMode(Statics::of(device), options.mode);
    LaunchSettings::of(device).serverAddress = options.server;
    LaunchSettings::of(device).humans = options.humans;
    if (options.autoplay) installAutoplay(device);
    if (auto* push = push::findLocal(device); push && !options.notification.empty())
        push->open({"command-line", options.notification, ""});
    if (options.checkData) return checkDataOnly(device);

    const std::string scene =
        options.scene.empty() ? std::string(scene_names::kSplash) : options.scene;
    if (auto status = device.scenes().loadScene(scene); !status) {
        std::fprintf(stderr, "brawl: cannot start: %s\n", status.message().c_str());
        return 1;
    }
    const bool wantsWindow = !options.headless || !options.screenshot.empty();
    // A player in the window presses play; a headless run or a screenshot presses it once.
    if (wantsWindow && canShowWindow()) {
        if (options.screenshot.empty()) MenuPlayPresses::of(device).remaining = 0;
        const int code = runWindowed(device, options);
        if (code > 0) return code;
        if (code == 0) return finish(device, options);
    } else if (!options.screenshot.empty()) {
        std::fprintf(stderr, "brawl: --screenshot needs a display (xvfb-run gives one)\n");
        return 1;
    } else if (!options.headless) {
        std::printf("brawl: no display found, so the match runs headless\n");
    }
    if (!options.autoplay) skipFirstTimeTutorials(device);
    runHeadless(device, options);
    return finish(device, options);
}
