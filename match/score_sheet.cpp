/*
 * Turns the fighters' counts into ranked rows, and a ranked row into match points. Ranking comes
 * first: matchPoints reads the slot and value that rankEntries stored, since the rank bonus
 * depends on the slot. Nothing is kept here between calls; a reused vector belongs to the caller.
 */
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
    rankEntries(scores, ranked);
    return ranked;
}

namespace {
// A stable insertion sort by value: a handful of rows, sorted every frame without the buffer
// std::stable_sort takes.
void sortByValue(std::vector<RankedEntry>& ranked) {
    // The strict comparison stops at equal values, so ties keep the table's order.
    for (std::size_t i = 1; i < ranked.size(); ++i)
        for (std::size_t j = i; j > 0 && ranked[j].value < ranked[j - 1].value; --j)
            std::swap(ranked[j], ranked[j - 1]);
}
}  // namespace

void rankEntries(const NameTable<int>& scores, std::vector<RankedEntry>& ranked) {
    ranked.resize(scores.size());
    std::size_t at = 0;
    for (const auto& [name, value] : scores) {
        RankedEntry& entry = ranked[at++];
        entry.nickname = name;
        entry.value = value;
    }
    sortByValue(ranked);
    if (ranked.size() > static_cast<std::size_t>(kScoreRows)) ranked.resize(kScoreRows);
    // Slots count up the board from 6: values 2, 5 and 9 take slots 6, 5 and 4, and slots 0 to 3
    // stay without an entry.
    int slot = kScoreRows - 1;
    for (RankedEntry& entry : ranked) entry.slot = slot--;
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
    // The cap inside countedPlaySeconds keeps this term from going negative. With a time base of
    // 120 and 45.5 seconds played it adds 74; slot 2 with three kills then totals 80 + 60 + 74 =
    // 214.
    if (rule.timeBase > 0)
        points += static_cast<int>(static_cast<float>(rule.timeBase) -
                                   countedPlaySeconds(rule, timePassed));
    return points;
}
