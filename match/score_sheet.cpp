#include "match/score_sheet.hpp"

#include <algorithm>

#include "match/statics.hpp"

namespace {
constexpr int kTopBonus = 100;
constexpr int kBonusStep = 10;
constexpr int kPointsPerKill = 20;
constexpr int kArenaSecondsCap = 240;
constexpr int kLastManSecondsCap = 420;
// Identifiers of the services account's boards, one per mode.
constexpr std::string_view kClassicBoard = "leaderboard-classic";
constexpr std::string_view kLastManBoard = "leaderboard-last-man-standing";
constexpr std::string_view kArenaBoard = "leaderboard-arena";
}  // namespace

std::array<std::string_view, 3> leaderboards() {
    return {kClassicBoard, kLastManBoard, kArenaBoard};
}

std::vector<RankedEntry> rankEntries(const NameTable<int>& scores) {
    std::vector<RankedEntry> ranked;
    for (const auto& [name, value] : scores) ranked.push_back({0, name, value});
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const RankedEntry& a, const RankedEntry& b) { return a.value < b.value; });
    if (ranked.size() > static_cast<std::size_t>(kScoreRows)) ranked.resize(kScoreRows);
    int slot = kScoreRows - 1;
    for (RankedEntry& entry : ranked) entry.slot = slot--;
    return ranked;
}

ScoreRules scoreRules(const Statics& statics) {
    if (statics.gameMode == 1) return {false, kArenaSecondsCap, kArenaBoard};
    if (statics.timeLimit) return {true, 0, kClassicBoard};
    return {false, kLastManSecondsCap, kLastManBoard};
}

int rankBonus(int slot) {
    return kTopBonus - kBonusStep * slot;
}

float countedPlaySeconds(const ScoreRules& rules, float timePassed) {
    if (rules.playSecondsCap <= 0) return timePassed;
    return std::min(timePassed, static_cast<float>(rules.playSecondsCap));
}

int matchPoints(const ScoreRules& rules, const RankedEntry& entry, int kills, float timePassed) {
    int points = rankBonus(entry.slot) + kPointsPerKill * kills;
    if (rules.countsGroup) points += entry.value;
    if (rules.playSecondsCap > 0)
        points += static_cast<int>(static_cast<float>(rules.playSecondsCap) -
                                   countedPlaySeconds(rules, timePassed));
    return points;
}
