#pragma once

#include <span>
#include <string_view>

struct Statics;

// Everything a game mode changes, as one row per mode. The menu (and the program's --mode)
// writes a mode as the pair (gameMode, timeLimit) into the shared state; every system that
// behaves differently by mode reads its row here instead of testing the pair itself.

enum class HudTemplate { MinionModes, Arena };

// What the edge marker of an off-screen fighter shows.
enum class EdgeMarker { PictureArrowAndCount, ArrowOnly };

// Whether a bot locks onto a fighter it touched: both health ceilings must reach
// minCeiling, then a draw of 1 in odds (odds 1: always, nothing drawn).
struct BotLockRule {
    float minCeiling = 0.0f;
    int oddsOnBot = 1;
    int oddsOnHuman = 1;
};

// End-of-match points: the rank bonus and 20 per kill always; the group size - 1 when
// countsGroup; timeBase - seconds played when timeBase > 0.
struct PointsRule {
    bool countsGroup = false;
    int timeBase = 0;
};

struct GameModeRules {
    std::string_view name;  // "classic", "lastman", "arena"
    int gameMode = 0;       // the pair the mode is stored as
    bool timeLimit = false;

    // Match flow.
    std::string_view scene;        // the match scene, or the prefix of the rotating scenes
    int rotatingScenes = 0;        // > 0: scene + a digit 0..rotatingScenes-1, in turn
    bool minions = false;          // play waits for every human fighter, then spawns minions
    bool train = false;            // the train runs once play starts
    bool trainHitsBodies = false;  // the train runs over a fighter's body, not only its hands
    float clockSeconds = 0;        // 0: no clock, the time panel is hidden
    PointsRule points;
    int leaderboard = 0;  // which of the configured leaderboards receives the points

    // Fighters.
    int baseHealth = 0;
    float walkingSpeed = 0;
    HudTemplate hud = HudTemplate::MinionModes;
    EdgeMarker edgeMarker = EdgeMarker::PictureArrowAndCount;
    int humanGrabOdds = 1;  // a hand strike grabs 1 in n times
    int botGrabOdds = 1;

    // Bots.
    float botTouchRadius = 0;  // radius of the bot's trigger sphere
    BotLockRule botLock;
    bool botsCarryToThrowPoint = false;  // a grabbing bot walks its catch to a throw point
};

// The rows, Classic first.
std::span<const GameModeRules> gameModes();

// The row of a stored mode. gameMode 1 is Arena; any other value reads as a minion mode,
// Classic with timeLimit and Last man standing without, as the launcher has always loaded
// the minion scene for it.
const GameModeRules& gameModeRules(int gameMode, bool timeLimit);
const GameModeRules& gameModeRules(const Statics& statics);
