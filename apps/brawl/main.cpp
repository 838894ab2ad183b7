// brawl: the game. It starts a device with the game's layers and runs it in a window, or
// headless frame by frame with a fixed frame time: the menu's play joins a match (a solo match
// through a room server inside the program, others through --server or an embedded server on
// loopback), and once the match is over and the device is back at the menu, or --frames runs
// out, it prints a summary. `brawl batch` plays many headless matches and reports on them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "ad_setup.hpp"
#include "analytics/json_lines_recorder.hpp"
#include "batch.hpp"
#include "data_check.hpp"
#include "engine/data_files.hpp"
#include "engine/device.hpp"
#include "engine/log.hpp"
#include "fighters/autoplay.hpp"
#include "frame_steps.hpp"
#include "frontend/database_manager.hpp"
#include "frontend/menu_pilot.hpp"
#include "match/device_setup.hpp"
#include "match/game_manager.hpp"
#include "match/game_modes.hpp"
#include "match/launcher.hpp"
#include "match/match_record.hpp"
#include "match/menu_play.hpp"
#include "match/prefs.hpp"
#include "match/scene_names.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "match_network.hpp"
#include "options.hpp"
#include "private_room_report.hpp"
#include "push/local_push.hpp"
#include "render/draw_quality.hpp"
#include "replay.hpp"
#include "store/data_directory.hpp"
#include "store/settings_store.hpp"
#include "windowed.hpp"

namespace {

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
// real time, and frames wait for the network in real time before the match, as a player's
// would. A solo match's server runs in the program: nothing waits, so frames never sleep.
bool keepsToRealTime(engine::Device& device, const Options& options, const FrameSteps& steps) {
    if (steps.network.inProcess()) return false;
    return options.humans > 1 || Statics::of(device).userCount > 1 ||
           GameManager::Instance(device) == nullptr;
}

// A run plays one match: from the menu into it, and once it is over (its end screen closed,
// or this device's fighter knocked out) back to the menu, where the run stops; a playback
// stops with its recording.
void runHeadless(engine::Device& device, const Options& options, FrameSteps& steps) {
    const int frames = frameBudget(device, options);
    const auto frameTime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<float>(kHeadlessFrameTime));
    auto next = std::chrono::steady_clock::now();
    bool closed = false;
    for (int i = 0; i < frames && !device.facts().quitRequested && !steps.playbackOver(); ++i) {
        steps.frame(device, kHeadlessFrameTime);
        if (!device.data().faults().empty() || backAtMenuAfterMatch(device)) break;
        if (MatchRecord::of(device).ended && !closed) closed = closeEndScreen(device);
        if (keepsToRealTime(device, options, steps)) {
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

// Analytics are recorded only when the developer names a file for them.
bool installAnalyticsFile(engine::Device& device, const std::string& path) {
    if (path.empty()) return true;
    std::string error;
    auto recorder = analytics::JsonLinesRecorder::open(path, error);
    if (!recorder) {
        std::fprintf(stderr, "brawl: --analytics: %s\n", error.c_str());
        return false;
    }
    analytics::install(device, std::move(recorder));
    return true;
}

int checkDataOnly(engine::Device& device) {
    const DataCheck check = checkGameData(device);
    if (reportDataFaults(check.faults)) return 1;
    std::printf("brawl: %d data files read, none broken\n", check.files);
    return 0;
}

int finish(engine::Device& device, const Options& options) {
    if (reportDataFaults(device.data().faults()) || privateRoomRefused(device)) return 1;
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

// A recording needs a seed to replay from, so a run without one draws it from the clock.
std::uint64_t seedToRecord(const Options& options) {
    if (options.seed) return *options.seed;
    return static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

// A playback runs headless, as the recording's seed, mode and settings made its match.
bool loadReplay(Options& options, Replay& replay) {
    ReplayRead read = readReplay(options.replay);
    if (!read.replay) {
        std::fprintf(stderr, "brawl: replay %s: %s\n", options.replay.c_str(), read.error.c_str());
        return false;
    }
    replay = std::move(*read.replay);
    options.seed = replay.seed;
    options.mode = replay.mode;
    options.headless = true;
    options.frames = static_cast<int>(replay.frames.size());  // it ends with its recording
    return true;
}

// Tells how the playback compares with its recording; false when it went astray.
bool checkReplay(engine::Device& device, const Replay& replay) {
    const std::string mismatch = replayMismatch(replay, reportedRecord(device));
    if (!mismatch.empty()) {
        std::fprintf(stderr, "brawl: the replay went astray: %s\n", mismatch.c_str());
        return false;
    }
    std::printf("brawl: the replay reached the recorded state (%zu seconds, end %s)\n",
                replay.stateHashes.size(), replay.endHash.c_str());
    return true;
}

bool writeRecording(engine::Device& device, const Options& options, Replay& recording) {
    keepHashes(recording, reportedRecord(device));
    if (writeReplay(options.record, recording)) return true;
    std::fprintf(stderr, "brawl: cannot write the recording to %s\n", options.record.c_str());
    return false;
}

// What one run plays back or records, beside its options.
struct Run {
    Options options;
    Replay replay;
    Replay recording;
};

std::optional<int> readRun(int argc, char** argv, Run& run) {
    if (auto exitCode = parseOptions(argc, argv, run.options)) return exitCode;
    if (!run.options.replay.empty() && !loadReplay(run.options, run.replay)) return 1;
    if (!run.options.record.empty()) {
        run.options.seed = run.recording.seed = seedToRecord(run.options);
        run.recording.mode = run.options.mode;
    }
    return std::nullopt;
}

engine::DeviceSettings deviceSettings(const Options& options) {
    engine::LogSettings log;
    log.file = options.logFile;
    engine::parseLogLevel(options.logLevel, log.level);
    engine::DeviceSettings settings;
    settings.name = "brawl";
    settings.dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    settings.seed = options.seed;
    settings.logger = engine::makeLogger(log);
    settings.facts = engine::readMachineFacts();
    return settings;
}

// A solo match needs no sockets: its room server runs inside the program.
std::unique_ptr<MatchNetwork> networkFor(const Options& options,
                                         std::shared_ptr<spdlog::logger> logger) {
    const bool solo = options.server.empty() && options.humans == 1;
    return solo ? inProcessNetwork(std::move(logger)) : socketNetwork(std::move(logger));
}

void applySettings(engine::Device& device, const Run& run,
                   const std::shared_ptr<spdlog::logger>& logger) {
    const Options& options = run.options;
    if (options.replay.empty()) installStore(device, options, logger);
    prepareSettingsStore(device);  // before this run writes settings of its own
    if (!options.replay.empty()) applyReplaySettings(device, run.replay);
    if (!options.name.empty()) prefs(device).setString(settings_keys::kPlayerName, options.name);
    chooseQuality(device, options);
    selectGameMode(Statics::of(device), options.mode);
    LaunchSettings::of(device).serverAddress = options.server;
    LaunchSettings::of(device).humans = options.humans;
    if (options.autoplay) installAutoplay(device, options.seed.value_or(1));
}

// Presses the menu's buttons for as many plays as the run has no one to press them.
void installMenuPilots(engine::Device& device, const Options& options) {
    installMenuPilot(device, {.mode = options.mode,
                              .createPrivate = options.createPrivate,
                              .joinCode = options.joinCode});
    reportPrivateRooms(device, options.headless);
}

void openNotification(engine::Device& device, const Options& options) {
    if (auto* push = push::findLocal(device); push && !options.notification.empty())
        push->open({"command-line", options.notification, ""});
}

bool loadFirstScene(engine::Device& device, const Options& options) {
    const std::string scene =
        options.scene.empty() ? std::string(scene_names::kSplash) : options.scene;
    auto status = device.scenes().loadScene(scene);
    if (!status) std::fprintf(stderr, "brawl: cannot start: %s\n", status.message().c_str());
    return static_cast<bool>(status);
}

// Writes what the run recorded, prints its summary and checks a replay reached its state.
int finishRun(engine::Device& device, Run& run) {
    const Options& options = run.options;
    if (!options.record.empty() && !writeRecording(device, options, run.recording)) return 1;
    const int code = finish(device, options);
    if (!options.replay.empty() && !checkReplay(device, run.replay)) return 1;
    return code;
}

// Plays in a window when one is wanted and can be shown. Empty when the run goes on headless.
std::optional<int> playWindowed(engine::Device& device, Run& run, FrameSteps& steps) {
    const Options& options = run.options;
    const bool wantsWindow = !options.headless || !options.screenshot.empty();
    const bool windowed = wantsWindow && canShowWindow();
    configureAds(device, options, windowed);
    if (windowed) {
        // A player in the window presses play; a screenshot or autoplay presses it once.
        if (options.screenshot.empty() && !options.autoplay)
            MenuPlayPresses::of(device).remaining = 0;
        captureReplaySettings(device, run.recording);
        const int code = runWindowed(device, options, steps);
        if (code > 0) return code;
        if (code == 0) return finishRun(device, run);
        configureAds(device, options, false);  // no window after all
    } else if (!options.screenshot.empty()) {
        std::fprintf(stderr, "brawl: --screenshot needs a display (xvfb-run gives one)\n");
        return 1;
    } else if (!options.headless) {
        std::printf("brawl: no display found, so the match runs headless\n");
    }
    return std::nullopt;
}

int playHeadless(engine::Device& device, Run& run, FrameSteps& steps) {
    const Options& options = run.options;
    if (!options.autoplay && options.replay.empty()) skipFirstTimeTutorials(device);
    captureReplaySettings(device, run.recording);
    runHeadless(device, options, steps);
    return finishRun(device, run);
}

int play(engine::Device& device, Run& run, MatchNetwork& network) {
    InputRecorder recorder(run.recording);
    InputPlayer player(run.replay);
    FrameSteps steps{network};
    if (!run.options.record.empty()) steps.recorder = &recorder;
    if (!run.options.replay.empty()) steps.player = &player;
    if (auto code = playWindowed(device, run, steps)) return *code;
    return playHeadless(device, run, steps);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "batch") return batchMain(argc - 1, argv + 1);
    Run run;
    if (auto exitCode = readRun(argc, argv, run)) return *exitCode;
    const Options& options = run.options;
    engine::DeviceSettings settings = deviceSettings(options);
    auto logger = settings.logger;
    const auto network = networkFor(options, logger);
    engine::Device device(std::move(settings));

    setUpGameDevice(device, {logger, &network->clock(), &network->connector()});
    applySettings(device, run, logger);
    if (!installAnalyticsFile(device, options.analyticsFile)) return 1;
    openNotification(device, options);
    if (options.checkData) return checkDataOnly(device);
    installMenuPilots(device, options);
    if (!loadFirstScene(device, options)) return 1;
    return play(device, run, *network);
}
