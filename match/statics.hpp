#pragma once

#include <array>
#include <map>
#include <string_view>

#include "engine/device.hpp"
#include "engine/haptics.hpp"
#include "engine/ref.hpp"
#include "match/minion_ids.hpp"

class MinionScript;
class scoreManager;

// The shared state of the game, one per device: the mode, the minion registry, the seats
// of the current match, the score board, the local outfit and the outfit tables. It lives as
// long as its device and survives every scene change.
struct Statics {
    static constexpr int kMinionSlots = minion_ids::kMinionSlots;
    static constexpr int kOutfits = 55;

    static Statics& of(engine::Device& device) { return device.state<Statics>(); }

    // The mode as the menu stores it; gameModeRules() gives what it changes.
    int gameMode = 0;        // 0: Classic and Last man standing; 1: Arena
    bool timeLimit = false;  // Classic only: a 120-second clock
    std::array<engine::Ref<MinionScript>, kMinionSlots> minions{};
    std::array<int, kMinionSlots> minionMasters{};  // 0: none; -1: to be removed; else a view id
    engine::Ref<engine::GameObject> minionTransforms;
    std::map<int, engine::Ref<engine::GameObject>> listem;  // fighters by view id
    int userCount = 0;
    engine::Ref<::scoreManager> scoreManager;
    int selectedModelPrefab = 0;
    int best = 0;
    bool vibrations = false;
    bool sounds = false;
    int baseHealth = 6;
    float SystemQuality = 0.0f;
    std::array<int, kOutfits> shirts = {0,  0,  2,  3,  0, 5,  6,  7,  0,  0,  10, 0,  12, 13,
                                        0,  15, 16, 17, 0, 0,  20, 21, 0,  23, 0,  25, 26, 27,
                                        28, 0,  30, 31, 0, 33, 0,  35, 36, 0,  0,  0,  40, 41,
                                        42, 0,  44, 45, 0, 47, 48, 49, 0,  51, 0,  53, 54};
    std::array<int, kOutfits> pants = {0,  1,  2,  0,  0,  0,  0,  7,  0,  0,  10, 11, 0, 13,
                                       14, 0,  16, 17, 18, 0,  0,  0,  22, 0,  24, 25, 0, 27,
                                       0,  29, 0,  0,  32, 33, 34, 0,  36, 37, 38, 39, 0, 41,
                                       42, 0,  44, 0,  46, 47, 48, 49, 50, 0,  52, 53, 0};

    static bool isMinionId(int id) { return minion_ids::isMinionId(id); }
};

// Stores the mode of that name (a row of gameModes()). False for any other name, leaving the
// state as it was.
bool selectGameMode(Statics& statics, std::string_view mode);

// The haptic gate: every pulse request of the game goes through here and is dropped unless
// vibration is on.
void hapticPulse(engine::Device& device, engine::HapticType type);
