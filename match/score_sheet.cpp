#include "match/score_sheet.hpp"

#include <algorithm>
#include <array>

namespace {
constexpr int kTopBonus = 100;
constexpr int kBonusStep = 10;
constexpr int kPointsPerKill = 20;
}  // namespace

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

int rankBonus(int slot) {
    return kTopBonus - kBonusStep * slot;
}

float countedPlaySeconds(const PointsRule& rule, float timePassed) {
    if (rule.timeBase <= 0) return timePassed;
    return std::min(timePassed, static_cast<float>(rule.timeBase));
}

int matchPoints(const PointsRule& rule, const RankedEntry& entry, int kills, float timePassed) {
    int points = rankBonus(entry.slot) + kPointsPerKill * kills;
    if (rule.countsGroup) points += entry.value;
    if (rule.timeBase > 0)
        points += static_cast<int>(static_cast<float>(rule.timeBase) -
                                   countedPlaySeconds(rule, timePassed));
    return points;
}
