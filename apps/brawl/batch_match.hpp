#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "match/match_record.hpp"
#include "replay.hpp"

// One headless match of a batch: the autoplay pilot (or a recording's input) in the human seat
// against six bots, on a room server inside the process, with a settings store in memory, so that
// its seed alone (with the mode and the build) decides all of it.
struct BatchMatchSettings {
    std::string mode = "classic";
    std::filesystem::path dataDir;
    int frames = 0;  // 0: until the clock ends it, or the mode's frame budget without a clock
    // Either: record the match's input here (seed, mode and settings included), or play this
    // recording back instead of the pilot (its seed and mode win).
    Replay* record = nullptr;
    const Replay* replay = nullptr;
};

struct BatchMatch {
    std::uint64_t seed = 0;
    std::string mode;
    MatchRecord record;
    long long frames = 0;
    std::vector<double> playFrameMs;  // wall time of every frame of play
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;          // of the thread that played it
    std::vector<std::string> faults;  // broken data files met
};

// The nickname of the pilot's seat in every match of a batch.
inline constexpr const char* kBatchPilotName = "Pilot";

// A mode without a clock plays this many frames at most (5 minutes) unless told otherwise.
inline constexpr int kUnclockedFrameBudget = 60 * 60 * 5;
// A clocked match that never ends stops here (10 minutes).
inline constexpr int kClockedFrameCeiling = 60 * 60 * 10;

BatchMatch playBatchMatch(const BatchMatchSettings& settings, std::uint64_t seed);
