// The minions' small decisions as tables: routes by block, the follow and attack bands, where
// replacements appear, and the bot's target throttle.
#include <gtest/gtest.h>

#include "arena/minion_rules.hpp"

namespace {

using minion_rules::AttackMove;
using minion_rules::FollowMove;

// The literal rows pin the pattern where it is easiest to get wrong. Id 40, inside its block, gets
// +2, -1, +1, -2, that is 42, 39, 41, 38. The two ids at either end of a block name their three
// nearest neighbours and then themselves, as 81 does with 82, 80, 79, 81.
TEST(MinionRoutes, BlockEdgesTakeTheirRowsAndNoRouteLeavesItsBlock) {
    struct Row {
        int id;
        std::array<int, 4> route;
    };
    const Row rows[] = {
        {0, {1, 2, 3, 0}},           {1, {0, 2, 3, 1}},           {40, {42, 39, 41, 38}},
        {81, {82, 80, 79, 81}},      {82, {81, 80, 79, 82}},      {100, {101, 102, 103, 100}},
        {101, {100, 102, 103, 101}}, {181, {182, 180, 179, 181}}, {182, {181, 180, 179, 182}},
        {200, {201, 202, 203, 200}}, {282, {281, 280, 279, 282}},
    };
    for (const Row& row : rows) EXPECT_EQ(minion_rules::routeChildren(row.id), row.route) << row.id;
    // The three blocks start at 0, 100 and 200 and hold 83 ids each, so the last is base + 82. Ids
    // 83 to 99 and 183 to 199 lie between blocks and are not asked for.
    for (int base : {0, 100, 200})
        for (int id = base; id <= base + 82; ++id)
            for (int child : minion_rules::routeChildren(id)) {
                EXPECT_GE(child, base) << id;
                EXPECT_LE(child, base + 82) << id;
            }
}

// Both edges belong to Hold: 0.6 no longer stops and 1.0 does not yet walk. The gap between the
// two thresholds gives a minion a stretch where neither order is issued.
TEST(MinionBands, FollowStopsInsideWalksOutsideAndHoldsOnBothEdges) {
    const std::pair<float, FollowMove> cases[] = {
        {0.0f, FollowMove::Stop},  {0.599f, FollowMove::Stop}, {0.6f, FollowMove::Hold},
        {0.8f, FollowMove::Hold},  {1.0f, FollowMove::Hold},   {1.001f, FollowMove::Walk},
        {40.0f, FollowMove::Walk},
    };
    for (auto [distance, move] : cases)
        EXPECT_EQ(minion_rules::followMove(distance), move) << distance;
}

// Each band here includes its lower edge and excludes its upper one: 0.6 already strikes moving,
// and 1.5 already approaches.
TEST(MinionBands, AttackStrikesStandingThenMovingThenApproaches) {
    const std::pair<float, AttackMove> cases[] = {
        {0.0f, AttackMove::StrikeStanding}, {0.599f, AttackMove::StrikeStanding},
        {0.6f, AttackMove::StrikeMoving},   {1.499f, AttackMove::StrikeMoving},
        {1.5f, AttackMove::Approach},       {9.0f, AttackMove::Approach},
    };
    for (auto [distance, move] : cases)
        EXPECT_EQ(minion_rules::attackMove(distance), move) << distance;
}

TEST(MinionBands, OnlyTheGroundBetweenMinusFiveAndTenKeepsAMinionWhereItIs) {
    EXPECT_TRUE(minion_rules::outOfBounds(-5.01f));
    EXPECT_FALSE(minion_rules::outOfBounds(-5.0f));
    EXPECT_FALSE(minion_rules::outOfBounds(10.0f));
    EXPECT_TRUE(minion_rules::outOfBounds(10.01f));
}

// One timer passes by reference through the calls, so their order matters. Exactly 2.0 is refused
// and left as it was; 2.01 is allowed and set back to zero, which starts the next wait.
TEST(MinionThrottle, AHumansMinionMayAlwaysChangeABotsOnlyAfterTwoSeconds) {
    float timer = 0.0f;
    EXPECT_TRUE(minion_rules::targetChangeAllowed(false, timer));
    EXPECT_EQ(timer, 0.0f);  // a human's minion keeps no throttle
    timer = 2.0f;
    EXPECT_FALSE(minion_rules::targetChangeAllowed(true, timer));
    EXPECT_EQ(timer, 2.0f);
    timer = 2.01f;
    EXPECT_TRUE(minion_rules::targetChangeAllowed(true, timer));
    EXPECT_EQ(timer, 0.0f);
}

}  // namespace
