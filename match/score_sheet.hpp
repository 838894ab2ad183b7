#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "match/game_modes.hpp"
#include "match/name_table.hpp"

// The score board's rules, apart from any scene: the ranking of the fighters by the size of
// their group and the points each row earns at the end of a match.

// The score board has seven rows; slot 0 is the top one.
inline constexpr int kScoreRows = 7;
// A fighter's entry once it is out.
inline constexpr int kEliminated = -1;

// One fighter's place: slot, nickname and its value (minion count, or kEliminated).
struct RankedEntry {
    int slot = 0;
    std::string nickname;
    int value = 0;
};

// Orders the entries by value, ascending and stable, and gives them slots from the bottom row
// (6) up, so that of two equal values the one registered later sits higher. Entries beyond the
// seventh have no row and are left out.
std::vector<RankedEntry> rankEntries(const NameTable<int>& scores);
// The same into `ranked`, reusing what it holds (the live board ranks every frame).
void rankEntries(const NameTable<int>& scores, std::vector<RankedEntry>& ranked);

// The rank bonus of a slot: 100 for the top row, 10 less per row below.
int rankBonus(int slot);
// The play time the points are counted from: capped at the time base when the rule has one.
float countedPlaySeconds(const PointsRule& rule, float timePassed);
// A row's points: the rank bonus, 20 a kill, and the group term or the time term of the
// mode (whole seconds, truncated, never below 0).
int matchPoints(const PointsRule& rule, const RankedEntry& entry, int kills, float timePassed);

// One row of the end screen, as the summary reports it.
struct EndRow {
    int slot = 0;
    std::string nickname;
    int groupSize = 0;  // the fighter and its minions; 0 once out
    int points = 0;
    int kills = 0;
    bool eliminated = false;
};
