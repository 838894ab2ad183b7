// Grabs, the carry, the automatic throw, the flight and landing, and the escape, in a solo
// match on the real data.
#include <gtest/gtest.h>

#include "fight_lab.hpp"

namespace game_testing {
namespace {

// Rows two to four each spoil one condition of the first, so a refusal has a single cause. The
// refusals mean something only because of the many strikes: at one in six, sixty strikes without a
// grab have a chance of about 2 in 100,000.
TEST(FightGrab, AGrabNeedsRestedFightersCloseTogether) {
    struct Case {
        const char* what;
        float attackerTimer;
        float victimTimer;
        float distance;
        bool grabs;
    };
    const Case cases[] = {
        {"rested and close", 10.0f, 10.0f, 1.0f, true},
        {"attacker just let go", 3.0f, 10.0f, 1.0f, false},
        {"victim just landed", 10.0f, 3.0f, 1.0f, false},
        {"too far", 10.0f, 10.0f, 3.5f, false},
    };
    for (const Case& c : cases) {
        SoloMatch m;
        ASSERT_TRUE(m.started);
        PlayerManager& sam = m.human();
        PlayerManager& bot = m.bot(0);
        bot.transform().setPosition(sam.transform().position() + glm::vec3(c.distance, 0, 0));
        sam.lockedPlayer = engine::Ref<PlayerManager>(bot);
        // One in six strikes grabs when allowed: sixty strikes make a grab all but certain.
        for (int strike = 0; strike < 60 && !bot.beingCarried; ++strike) {
            // Timers and health are restored before each strike, so neither an earlier strike's
            // effect on the timers nor a knock-out by punches can decide the case.
            sam.actionTimer = c.attackerTimer;
            bot.actionTimer = c.victimTimer;
            bot.Health = 10.0f;
            // Called directly with no frame in between, so the bot cannot walk and the distance of
            // the case holds for all the strikes.
            sam.hitMinion();
        }
        EXPECT_EQ(bot.beingCarried, c.grabs) << c.what;
        // holdingPlayer carries the view id of the catch, and 0 stands for nobody.
        EXPECT_EQ(sam.holdingPlayer, c.grabs ? bot.viewId() : 0) << c.what;
        EXPECT_EQ(sam.tally.grabs, c.grabs ? 1 : 0) << c.what;
    }
}

// Follows one grab through its phases: pick-up with a kinematic ragdoll, hanging in the hand, the
// scheduled throw, the flight and the landing. The frame numbers recorded in the loop are compared
// afterwards, so the order and the gaps are tested as well as the end state.
TEST(FightCarry, TheVictimHangsInTheHandAfterThePickUpAndIsThrownOnceAutomatically) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(0);
    bot.transform().setPosition(sam.transform().position() + glm::vec3(1, 0, 0));
    grab(sam, bot);
    EXPECT_TRUE(bot.beingCarried);
    EXPECT_EQ(bot.ragdollMode(), physics::RagdollMode::Kinematic);
    EXPECT_FALSE(bot.carriedMuscleCollidersEnabled());
    EXPECT_FALSE(bot.agentActiveAndEnabled());
    m.lab.frames(17);  // 0.28 s: still being picked up
    EXPECT_EQ(bot.carryingHand(), nullptr);
    // Now 19 frames, about 0.32 s, have passed, so the victim must reach the hand between 0.28 s
    // and 0.32 s.
    m.lab.frames(2);
    ASSERT_EQ(bot.carryingHand(), sam.rightHand.get());
    EXPECT_EQ(bot.ragdollMode(), physics::RagdollMode::Active);

    // Follow the carry frame by frame: when "Carry" starts, when the throw is scheduled (and
    // how often), when the carrier lets go and when the victim flies.
    int carryFrame = -1, letGoFrame = -1, flyFrame = -1, landFrame = -1, schedules = 0;
    bool wasScheduled = false;
    // Eight seconds cover the carry, the throw, the landing and the carrier's hold, so the checks
    // after the loop see both fighters settled.
    for (int frame = 0; frame < 60 * 8; ++frame) {
        m.lab.frame();
        if (carryFrame < 0 && sam.animator()->currentStateName() == "Carry") carryFrame = frame;
        // Counts only the change from false to true, so a flag that stays up for many frames is
        // one schedule and a second throw would show as 2.
        if (sam.botThrowBool && !wasScheduled) ++schedules;
        wasScheduled = sam.botThrowBool;
        if (letGoFrame < 0 && sam.holdingPlayer == 0) letGoFrame = frame;
        // The carrier's agent is held for 1.5 s after it lets go.
        if (letGoFrame >= 0 && frame - letGoFrame < 85) {
            // The window of 85 frames, about 1.42 s, ends a little before the 90 frames of the
            // full hold, so the exact frame of release does not matter.
            EXPECT_TRUE(sam.agentStopped()) << frame;
        }
        if (flyFrame < 0 && bot.onAir) flyFrame = frame;
        // onAir is also false before the throw, so a landing counts only once a flight has been
        // seen.
        if (flyFrame >= 0 && landFrame < 0 && !bot.onAir) landFrame = frame;
    }
    // The frame numbers start at -1; an event that never came must stop the test before the
    // differences are taken.
    ASSERT_GE(carryFrame, 0);
    ASSERT_GE(letGoFrame, 0);
    EXPECT_EQ(schedules, 1);
    EXPECT_NEAR(letGoFrame - carryFrame, 150, 2);  // 2.5 s
    EXPECT_GT(flyFrame, letGoFrame);               // at the throw's release moment
    EXPECT_LT(flyFrame - letGoFrame, 40);
    ASSERT_GT(landFrame, flyFrame);
    EXPECT_EQ(sam.tally.throws, 1);
    EXPECT_EQ(bot.lastThrower.get(), &sam);
    EXPECT_FLOAT_EQ(bot.Health, 5.0f);  // a thrown bot loses 5
    EXPECT_TRUE(bot.carriedMuscleCollidersEnabled());
    EXPECT_FALSE(sam.agentStopped());
}

TEST(FightCarry, ALandingThatKnocksOutIsCreditedToTheThrower) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(0);
    grab(sam, bot);
    // Below the 5 a thrown bot loses, so the landing alone takes the last health.
    bot.Health = 4.0f;
    ASSERT_TRUE(m.lab.runUntil([&] { return bot.onAir; }, 60 * 5));
    // The wait for the flight above has to come first: before the throw onAir is already false,
    // and this wait would end at once.
    ASSERT_TRUE(m.lab.runUntil([&] { return !bot.onAir; }, 60 * 3));
    EXPECT_EQ(sam.kills, 1);
    EXPECT_EQ(sam.lastPop, "KILL");
}

TEST(FightCarry, AThrownHumanLosesThreeIsStunnedForTwoSecondsAndGetsUp) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(0);
    grab(bot, sam);
    ASSERT_TRUE(m.lab.runUntil([&] { return sam.onAir; }, 60 * 5));
    ASSERT_TRUE(m.lab.runUntil([&] { return !sam.onAir; }, 60 * 3));
    // A human starts with 10 and loses 3, where a bot loses 5.
    EXPECT_FLOAT_EQ(sam.Health, 7.0f);
    EXPECT_TRUE(sam.stunEffect->activeSelf());
    EXPECT_FALSE(sam.agentActiveAndEnabled());
    // 115 frames are about 1.92 s and the ten below make 2.08 s, so the two checks stand on either
    // side of the two-second stun.
    m.lab.frames(115);
    EXPECT_TRUE(sam.stunEffect->activeSelf());
    m.lab.frames(10);
    EXPECT_FALSE(sam.stunEffect->activeSelf());
    EXPECT_TRUE(sam.agentActiveAndEnabled());
    EXPECT_TRUE(sam.bodyKinematic());
}

TEST(FightEscape, SevenTapsWithinThePickUpFreeTheFighterAndItIsNotThrown) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(0);
    grab(bot, sam);
    ASSERT_TRUE(escapePanelShown(m.device));
    EXPECT_FLOAT_EQ(escapeSlider(m.device)->value(), 0.1f);
    for (int t = 0; t < 7; ++t) tap(m.lab, m.device);
    EXPECT_FALSE(sam.beingCarried);
    EXPECT_TRUE(sam.saved);
    EXPECT_EQ(bot.holdingPlayer, 0);
    EXPECT_FALSE(escapePanelShown(m.device));
    EXPECT_EQ(sam.tally.escapes, 1);
    // Five seconds outlast the pick-up, the 2.5 s carry and the release, so a lift or throw left
    // pending by the escape would show up here.
    m.lab.frames(60 * 5);
    EXPECT_EQ(sam.carryingHand(), nullptr);  // not lifted after all
    EXPECT_FALSE(sam.onAir);
    EXPECT_FLOAT_EQ(sam.Health, 10.0f);
    EXPECT_EQ(bot.tally.throws, 0);
    EXPECT_FALSE(sam.lastThrower);
}

TEST(FightEscape, TwoTapsASecondNeverFillTheSlider) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(0);
    grab(bot, sam);
    float highest = 0.0f;
    for (int frame = 0; frame < 60 * 6 && !sam.onAir; ++frame) {
        // Taps on frames 0, 30, 60 and so on, two a second, until the throw ends the loop.
        if (frame % 30 == 0)
            tap(m.lab, m.device);
        else
            m.lab.frame();
        // The peak is kept over every frame, since the last value alone could miss a moment when
        // the slider was full.
        highest = std::max(highest, escapeSlider(m.device)->value());
    }
    EXPECT_LT(highest, 1.0f);
    EXPECT_TRUE(sam.onAir);  // thrown after all
    EXPECT_EQ(sam.tally.escapes, 0);
}

// The four seconds are not waited out: the test checks that both grab timers restart at the
// escape, which is what refuses the next grab.
TEST(FightEscape, AFreedFighterCannotBeGrabbedAgainForFourSeconds) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(0);
    grab(bot, sam);
    // Half a second is past the pick-up, so this escape is from the hand, unlike the one during
    // the pick-up above.
    m.lab.frames(30);
    for (int t = 0; t < 8 && sam.beingCarried; ++t) tap(m.lab, m.device);
    ASSERT_FALSE(sam.beingCarried);
    m.lab.frame();
    EXPECT_LT(sam.actionTimer, 0.1f);
    EXPECT_LT(bot.actionTimer, 0.1f);
}

TEST(FightCarry, TheCarrierVanishingFreesTheVictim) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(0);
    grab(bot, sam);
    m.lab.frames(30);
    ASSERT_NE(sam.carryingHand(), nullptr);
    // The carrier is destroyed outright, without a throw or a release, so the victim has to notice
    // the loss itself within the next three frames.
    m.device.device.destroy(bot.gameObject());
    m.lab.frames(3);
    // Hanging in the hand must not take the victim away together with its carrier.
    EXPECT_TRUE(sam.gameObject().activeInHierarchy());
    EXPECT_FALSE(sam.beingCarried);
    EXPECT_EQ(sam.carryingHand(), nullptr);
    EXPECT_TRUE(sam.agentActiveAndEnabled());
    EXPECT_EQ(sam.ragdollMode(), physics::RagdollMode::Active);
}

}  // namespace
}  // namespace game_testing
