// The score board's rules as tables: the ranking and the points of each mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/device.hpp"
#include "match/game_manager.hpp"
#include "match/leaderboard_config.hpp"
#include "match/minion_ids.hpp"
#include "match/score_sheet.hpp"
#include "match/statics.hpp"

namespace {

// Ranking starts at slot 6 with the lowest value and works up. Equal values go by order of
// registration: A and B both have 0, so A takes slot 6 and B slot 5; D and E with 2 take slots 3
// and 2.
TEST(ScoreRanking, SmallestGroupsFillTheBottomRowsAndTheLaterOfTwoEqualsSitsHigher) {
    NameTable<int> scores;
    const struct {
        const char* name;
        int value;
        int slot;
    } fighters[] = {{"A", 0, 6}, {"B", 0, 5}, {"C", 1, 4}, {"D", 2, 3},
                    {"E", 2, 2}, {"F", 3, 1}, {"G", 5, 0}};
    for (const auto& f : fighters) scores[f.name] = f.value;

    const auto ranked = rankEntries(scores);
    ASSERT_EQ(ranked.size(), 7U);
    for (const auto& f : fighters) {
        const auto found = std::find_if(ranked.begin(), ranked.end(),
                                        [&](const RankedEntry& e) { return e.nickname == f.name; });
        ASSERT_NE(found, ranked.end()) << f.name;
        EXPECT_EQ(found->slot, f.slot) << f.name;
        EXPECT_EQ(found->value, f.value) << f.name;
    }
}

// Slots are handed out from the bottom even when the table is short: three entries take 6, 5 and
// 4, and the upper rows stay empty.
TEST(ScoreRanking, AnEliminatedFighterSinksAndAnOverwrittenEntryKeepsItsPlaceInTheOrder) {
    NameTable<int> scores;
    scores["A"] = 3;
    scores["B"] = 3;
    scores["C"] = 1;
    scores["A"] = kEliminated;  // overwriting keeps A first in the enumeration
    scores["C"] = 3;
    const auto ranked = rankEntries(scores);
    ASSERT_EQ(ranked.size(), 3U);
    EXPECT_EQ(ranked[0].nickname, "A");
    EXPECT_EQ(ranked[0].slot, 6);
    EXPECT_EQ(ranked[1].nickname, "B");
    EXPECT_EQ(ranked[2].nickname, "C");  // registered after B: the better slot
    EXPECT_EQ(ranked[2].slot, 4);
}

// The values 0 to 7 give F0 slot 6 and F6 slot 0; F7 would come to 6 - 7 = -1, so the highest
// value is the one left out. The result runs from the lowest value to the highest.
TEST(ScoreRanking, AnEighthEntryGetsNoRowInsteadOfASlotBelowZero) {
    NameTable<int> scores;
    for (int i = 0; i < 8; ++i) scores["F" + std::to_string(i)] = i;
    const auto ranked = rankEntries(scores);
    ASSERT_EQ(ranked.size(), 7U);
    EXPECT_EQ(ranked.back().slot, 0);
    EXPECT_EQ(ranked.front().nickname, "F0");
}

// Uses EXPECT because ASSERT needs a function that returns void. The reference is used after the
// local Statics is gone, so callers depend on gameModeRules handing out rules that do not live
// inside it.
const GameModeRules& modeOf(const char* name) {
    Statics statics;
    EXPECT_TRUE(selectGameMode(statics, name));
    return gameModeRules(statics);
}
const PointsRule& rulesOf(const char* name) {
    return modeOf(name).points;
}

// Classic adds the group and has no time term; the two timed modes ignore the group and add the
// seconds left, 240 - 100 = 140 in arena and 420 - 100.7 = 319.3 in lastman. Rank is worth 100 at
// slot 0, 80 at slot 2 and 70 at slot 3.
TEST(ScorePoints, EachModeCountsItsTermsAndTruncatesTheTime) {
    const struct {
        const char* mode;
        int slot, value, kills;
        float seconds;
        int points;
    } cases[] = {
        {"classic", 0, 4, 2, 120.0f, 144},  // group 4 + rank 100 + kills 40
        {"classic", 6, kEliminated, 0, 60.0f, 39},
        {"arena", 2, 0, 3, 100.0f, 280},    // kills 60 + rank 80 + time 140
        {"arena", 0, 0, 0, 239.9f, 100},    // 0.1 s left: truncated to 0
        {"arena", 0, 0, 1, 300.0f, 120},    // past the cap: no time term, never negative
        {"lastman", 3, 2, 1, 100.7f, 409},  // 20 + 70 + 319 (319.3 truncated)
        {"lastman", 0, 0, 0, 500.0f, 100},
    };
    for (const auto& c : cases) {
        const RankedEntry entry{c.slot, "X", c.value};
        EXPECT_EQ(matchPoints(rulesOf(c.mode), entry, c.kills, c.seconds), c.points)
            << c.mode << " slot " << c.slot << " after " << c.seconds << " s";
    }
}

// The caps are the same 420 and 240 s from which the time term counts down, so that term reaches
// zero just where the clock stops.
TEST(ScorePoints, OnlyTheTimedModesCapThePlayTime) {
    EXPECT_FLOAT_EQ(countedPlaySeconds(rulesOf("lastman"), 500.0f), 420.0f);
    EXPECT_FLOAT_EQ(countedPlaySeconds(rulesOf("arena"), 500.0f), 240.0f);
    EXPECT_FLOAT_EQ(countedPlaySeconds(rulesOf("classic"), 500.0f), 500.0f);
    EXPECT_FLOAT_EQ(countedPlaySeconds(rulesOf("lastman"), 100.0f), 100.0f);
}

TEST(ScorePoints, EveryModeReportsToABoardOfItsOwnThatTakesTheMostOneMatchGives) {
    engine::DeviceSettings settings;
    // Points at the data folder of the source tree, so the limits checked are those of the real
    // leaderboard config.
    settings.dataDir = BRAWL_SOURCE_DIR "/data";
    engine::Device device(settings);
    const auto& boards = leaderboardConfig(device).boards;
    std::vector<std::string_view> ids;
    for (const char* mode : {"classic", "lastman", "arena"}) {
        const GameModeRules rules = modeOf(mode);
        const std::string_view id = leaderboardOf(device, rules);
        ASSERT_FALSE(id.empty()) << mode;
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << mode;
        ids.push_back(id);
        // The top row with every minion of the registry, six kills, and no time passed.
        const RankedEntry best{0, "Sam", minion_ids::kMinionSlots};
        const int most = matchPoints(rules.points, best, GameManager::kSeats - 1, 0.0f);
        // Equality ties the config to the rules in both directions: arena needs 100 + 120 + 240 =
        // 460, and a changed bonus, seat count or time cap fails here until maxScore follows.
        EXPECT_EQ(boards[static_cast<std::size_t>(rules.leaderboard)].maxScore, most) << mode;
    }
    GameModeRules unknown = modeOf("classic");
    // Changes a copy, so the shared rules stay as they are. An index with no board behind it must
    // give an empty id.
    unknown.leaderboard = 9;
    EXPECT_TRUE(leaderboardOf(device, unknown).empty());
}

}  // namespace
