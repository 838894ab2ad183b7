/*
 * Plays one match from start to finish on the calling thread and measures it. A fresh in-process
 * network and device are set up, either for the autoplay pilot or for a recording, and then
 * stepped frame by frame until the match is over, the playback ends or the frame budget is spent.
 * The record, the faults and the timings are copied out before both are torn down.
 */
#include "batch_match.hpp"

#include <chrono>
#include <ctime>
#include <optional>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include "engine/data_files.hpp"
#include "engine/device.hpp"
#include "fighters/autoplay.hpp"
#include "frame_steps.hpp"
#include "frontend/database_manager.hpp"
#include "frontend/menu_pilot.hpp"
#include "match/device_setup.hpp"
#include "match/game_manager.hpp"
#include "match/game_modes.hpp"
#include "match/prefs.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "match_network.hpp"

namespace {

// The null sink drops every line, so matches running side by side don't write over the progress
// bar.
std::shared_ptr<spdlog::logger> quietLogger(const std::string& name) {
    return std::make_shared<spdlog::logger>(name, std::make_shared<spdlog::sinks::null_sink_mt>());
}

// Counts the calling thread's CPU time alone, so two readings can be subtracted just when the same
// thread took both.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

engine::DeviceSettings deviceSettings(const BatchMatchSettings& settings, std::uint64_t seed) {
    engine::DeviceSettings s;
    s.name = "batch";
    s.dataDir = settings.dataDir;
    s.seed = seed;
    s.logger = quietLogger("batch");
    return s;
}

// The seat's settings as a returning player's, and the Arena scene picked by the seed so
// that a batch plays every arena.
void prepare(engine::Device& device, const BatchMatchSettings& settings, std::uint64_t seed) {
    // The mode has to be chosen first, because gameModeRules below reads it back from the device's
    // statics.
    selectGameMode(Statics::of(device), settings.mode);
    prepareSettingsStore(device);  // so that the menu finds a store it need not reset
    installMenuPilot(device, {.mode = settings.mode});
    store::SettingsStore& store = prefs(device);
    store.setString(settings_keys::kPlayerName, kBatchPilotName);
    store.setInt(settings_keys::kFirstMatchTutorialShown, 1);
    store.setInt(settings_keys::kFirstMinionTutorialShown, 1);
    const GameModeRules& rules = gameModeRules(Statics::of(device));
    // Seed 7 with 3 scenes picks index 7 % 3 = 1. The guard also keeps a mode without rotating
    // scenes from dividing by zero.
    if (rules.rotatingScenes > 0)
        store.setInt(settings_keys::kArenaIndex,
                     static_cast<int>(seed % static_cast<std::uint64_t>(rules.rotatingScenes)));
    installAutoplay(device, seed);
}

void prepareReplay(engine::Device& device, const Replay& replay) {
    selectGameMode(Statics::of(device), replay.mode);
    prepareSettingsStore(device);
    installMenuPilot(device, {.mode = replay.mode});
    // The recording supplies the settings here, and no autoplay is installed, since the input
    // comes from the recording as well.
    applyReplaySettings(device, replay);
}

int frameBudget(engine::Device& device, const BatchMatchSettings& settings) {
    // An explicit count wins. Otherwise a mode with a clock gets 60 * 60 * 10 = 36,000 frames and
    // one without gets 18,000.
    if (settings.frames > 0) return settings.frames;
    return gameModeRules(Statics::of(device)).clockSeconds > 0.0f ? kClockedFrameCeiling
                                                                  : kUnclockedFrameBudget;
}

// A knocked-out pilot ends its match here: the rest is not this device's to see (four seconds
// later it leaves for the menu), and playing on to the frame budget only spends time.
bool over(engine::Device& device) {
    const MatchRecord& record = MatchRecord::of(device);
    // Broken data ends the match early, and the faults reach the caller in the result.
    return record.ended || record.knockedOut || !device.data().faults().empty() ||
           device.facts().quitRequested;
}

}  // namespace

BatchMatch playBatchMatch(const BatchMatchSettings& settings, std::uint64_t seed) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const double cpuStarted = threadCpuSeconds();
    BatchMatch out;
    out.seed = settings.replay ? settings.replay->seed : seed;
    out.mode = settings.replay ? settings.replay->mode : settings.mode;
    {
        // Declared before the device, which is given its clock and connector, so that it is
        // destroyed after the device.
        const auto network = inProcessNetwork(quietLogger("server"));
        engine::Device device(deviceSettings(settings, out.seed));
        setUpGameDevice(device, {device.logger(), &network->clock(), &network->connector()});
        if (settings.replay)
            prepareReplay(device, *settings.replay);
        else
            prepare(device, settings, seed);
        device.scenes().loadScene("Loading");
        FrameSteps steps{*network};
        // These live outside the branches because `steps` keeps pointers to them throughout the
        // loop.
        std::optional<InputRecorder> recorder;
        std::optional<InputPlayer> player;
        if (settings.record) {
            *settings.record = Replay{};
            settings.record->seed = seed;
            settings.record->mode = settings.mode;
            // Captured after prepare has filled the settings store and before the first frame, so
            // the recording holds the settings the match starts with.
            captureReplaySettings(device, *settings.record);
            steps.recorder = &recorder.emplace(*settings.record);
        }
        if (settings.replay) steps.player = &player.emplace(*settings.replay);
        const int frames = frameBudget(device, settings);
        // The budget counts every frame stepped, including those before play begins.
        for (int i = 0; i < frames && !over(device) && !steps.playbackOver(); ++i) {
            const auto before = Clock::now();
            steps.frame(device, kHeadlessFrameTime);
            // Frames are timed once a GameManager exists, so loading and menu frames stay out of
            // playFrameMs.
            if (GameManager::Instance(device) != nullptr)
                out.playFrameMs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        }
        out.frames = device.time().frameCount;
        out.record = reportedRecord(device);
        out.faults = device.data().faults();
        if (settings.record) keepHashes(*settings.record, out.record);
    }
    // Taken after the block has destroyed the device and the network, so both times include
    // setting up and tearing down.
    out.wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    out.cpuSeconds = threadCpuSeconds() - cpuStarted;
    return out;
}
