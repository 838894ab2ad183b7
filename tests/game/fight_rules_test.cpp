// The small rules of fighting as tables: odds, the combo, what a grab needs, tap reach.
#include <gtest/gtest.h>

#include "fighters/fight_rules.hpp"

namespace {

// Checks the fight rules as plain function calls, with no device, match or frames. Rules with
// several cases run from a local table whose rows name themselves on failure. The lock rules also
// take a random generator, seeded with a constant so that a run can be repeated.
TEST(FightRules, GrabOddsByModeAndKind) {
    struct Case {
        int mode;
        bool bot;
        int odds;
    };
    for (const Case& c :
         {Case{0, false, 6}, Case{0, true, 10}, Case{1, false, 3}, Case{1, true, 4}})
        EXPECT_EQ(fight::grabOdds(gameModeRules(c.mode, false), c.bot), c.odds)
            << c.mode << " " << c.bot;
}

TEST(FightRules, ComboCountsAlternatingHandsAndRestartsOnTheSameHand) {
    struct Case {
        const char* hands;  // R or L, in strike order
        int count;
        // The hand of the last strike, kept even when the count drops: RR ends at 0 with true.
        bool right;
    };
    const Case cases[] = {
        {"R", 1, true},    // the first right strike counts: the combo starts on "left"
        {"L", 0, false},   // a first left strike counts nothing
        {"RL", 2, false},  // right then left: COMBO
        {"RR", 0, true},   // the same hand twice starts over
        {"RLR", 3, true},  // keeps counting while the hands alternate
        {"RLL", 0, false},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh combo, and every strike feeds the previous result back in.
        // RLL goes 1, 2, then 0 on the second left.
        fight::Combo combo;
        for (const char* h = c.hands; *h; ++h) combo = fight::afterStrike(combo, *h == 'R');
        EXPECT_EQ(combo.count, c.count) << c.hands;
        EXPECT_EQ(combo.right, c.right) << c.hands;
    }
}

TEST(FightRules, AGrabNeedsRestedFightersCloseTogetherWithFreeHands) {
    struct Case {
        const char* what;
        fight::GrabCheck check;
        bool allowed;
    };
    // The check holds the attacker's timer, the victim's timer, the distance, attacker carrying
    // and victim carried. Each refused row breaks one condition only, so a failure points at its
    // rule. The limits are exclusive: 4.1 passes and 4.0 does not, 2.9 passes and 3.0 does not.
    const Case cases[] = {
        {"rested, close", {4.1f, 4.1f, 2.9f, false, false}, true},
        {"attacker timer at 4", {4.0f, 9.0f, 1.0f, false, false}, false},
        {"victim timer at 4", {9.0f, 4.0f, 1.0f, false, false}, false},
        {"3 units apart", {9.0f, 9.0f, 3.0f, false, false}, false},
        {"attacker carrying", {9.0f, 9.0f, 1.0f, true, false}, false},
        {"victim carried", {9.0f, 9.0f, 1.0f, false, true}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(fight::grabAllowed(c.check), c.allowed) << c.what;
}

TEST(FightRules, ATapReachesAGroundedFighterUnderTwoUnits) {
    EXPECT_TRUE(fight::tapReachesFighter(1.9f, false));
    EXPECT_FALSE(fight::tapReachesFighter(2.0f, false));
    // A true flag refuses even at 0.5, well inside the reach; the minion rule takes the distance
    // alone.
    EXPECT_FALSE(fight::tapReachesFighter(0.5f, true));
    EXPECT_TRUE(fight::tapReachesMinion(1.9f));
    EXPECT_FALSE(fight::tapReachesMinion(2.0f));
}

TEST(FightRules, BotsLockInTheMinionModesOnlyBetweenSturdyFighters) {
    engine::Random random(7);
    EXPECT_TRUE(fight::botLocksOn(gameModeRules(0, true), 8.0f, 8.0f, false, random));
    // A 7 on either side refuses, and a 12 on the other does not make up for it.
    EXPECT_FALSE(fight::botLocksOn(gameModeRules(0, true), 7.0f, 12.0f, true, random));
    EXPECT_FALSE(fight::botLocksOn(gameModeRules(0, true), 12.0f, 7.0f, true, random));
}

TEST(FightRules, ArenaBotsLockByChanceOneInSevenOrEleven) {
    engine::Random random(11);
    const GameModeRules& arena = gameModeRules(1, false);
    int onBots = 0;
    int onHumans = 0;
    // Divides evenly by 7, 11 and 70, giving 1100 and 700 expected locks with a margin of 110. The
    // margin is over three standard deviations, yet the bands 990 to 1210 and 590 to 810 stay
    // apart, so swapped odds would fail.
    const int draws = 7700;
    for (int i = 0; i < draws; ++i) {
        // Both counts draw from one generator in turn, so adding or reordering calls changes the
        // exact totals.
        onBots += fight::botLocksOn(arena, 80.0f, 80.0f, true, random) ? 1 : 0;
        onHumans += fight::botLocksOn(arena, 80.0f, 80.0f, false, random) ? 1 : 0;
    }
    EXPECT_NEAR(onBots, draws / 7, draws / 70);
    EXPECT_NEAR(onHumans, draws / 11, draws / 70);
}

TEST(FightRules, LandingHurtsBotsMoreThanHumans) {
    EXPECT_EQ(fight::landingDamage(false), 3);
    EXPECT_EQ(fight::landingDamage(true), 5);
}

}  // namespace
