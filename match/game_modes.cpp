/*
 * Holds one constant row per mode and picks the row for a stored mode. The rows last as long as
 * the program, so the span and references handed out stay valid.
 */
#include "match/game_modes.hpp"

#include <array>

#include "match/statics.hpp"

namespace {

constexpr GameModeRules kClassic{
    .name = "classic",
    .gameMode = 0,
    .timeLimit = true,
    .scene = "Match-Room for 1",
    .minions = true,
    .train = true,
    .clockSeconds = 120.0f,
    .points = {.countsGroup = true},
    .leaderboard = 0,
    .baseHealth = 10,
    .walkingSpeed = 5.25f,
    .hud = HudTemplate::MinionModes,
    .edgeMarker = EdgeMarker::PictureArrowAndCount,
    .humanGrabOdds = 6,
    .botGrabOdds = 10,
    .botTouchRadius = 7.0f,
    .botLock = {.minCeiling = 8.0f},
};

constexpr GameModeRules lastManStanding() {
    // Starting from a copy, a change to Classic's health, speed or odds reaches this mode too;
    // gameMode stays 0, so only timeLimit separates the two in the lookup.
    GameModeRules rules = kClassic;
    rules.name = "lastman";
    rules.timeLimit = false;
    rules.clockSeconds = 0.0f;
    // Replaces the whole rule, so countsGroup falls back to false; 100 seconds played give 420 -
    // 100 = 320.
    rules.points = {.timeBase = 420};
    rules.leaderboard = 1;
    return rules;
}

constexpr GameModeRules kArena{
    .name = "arena",
    .gameMode = 1,
    .timeLimit = false,
    .scene = "Arena-",
    .rotatingScenes = 7,
    .trainHitsBodies = true,
    .points = {.timeBase = 240},
    .leaderboard = 2,
    .baseHealth = 80,
    .walkingSpeed = 3.0f,
    .hud = HudTemplate::Arena,
    .edgeMarker = EdgeMarker::ArrowOnly,
    .humanGrabOdds = 3,
    .botGrabOdds = 4,
    .botTouchRadius = 2.0f,
    .botLock = {.oddsOnBot = 7, .oddsOnHuman = 11},
    .botsCarryToThrowPoint = true,
};

// The two indices below and the lookup's kModes[0] depend on this order.
constexpr std::array kModes{kClassic, lastManStanding(), kArena};
constexpr std::size_t kLastManStanding = 1;
constexpr std::size_t kArenaRow = 2;

}  // namespace

std::span<const GameModeRules> gameModes() {
    return kModes;
}

const GameModeRules& gameModeRules(int gameMode, bool timeLimit) {
    // Tested first, so timeLimit has no say here: (1, true) is still Arena.
    if (gameMode == kModes[kArenaRow].gameMode) return kModes[kArenaRow];
    return timeLimit ? kModes[0] : kModes[kLastManStanding];
}

const GameModeRules& gameModeRules(const Statics& statics) {
    return gameModeRules(statics.gameMode, statics.timeLimit);
}
