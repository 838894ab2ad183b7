// A human's control through the device's real input: joystick drags, taps that attack, the
// lunge and the first-play pages.
#include <gtest/gtest.h>

#include "fight_lab.hpp"
#include "fighters/body_parts.hpp"
#include "fighters/floating_joystick.hpp"

namespace game_testing {
namespace {

// Drives the player's fighter by sending pointer events to the device's UI system and then running
// lab frames so that the game can respond. The tap tests place the fighters and minions by hand,
// set the lock directly and read the animator's attack flag afterwards. The drag tests read the
// fighter's input vector, its dragging flag and how far it moved. The tutorial tests watch the
// device's time scale, which a page sets to zero while it is open. The cases below feed the
// table-driven tap test.
struct TapCase {
    const char* what;
    float fighterDistance;
    bool fighterFlying;
    float minionDistance;  // < 0: no minion locked
    bool attacks;
};

// The reach ends just short of two units: a fighter at 1.9 is attacked and one at 2.0 is not. A
// flying fighter is no target even at 1.0, yet a locked minion at 1.5 still draws the attack. With
// the fighter at 3.0, a minion at exactly 2.0 is out of reach too.
TEST(FightControl, AFreeTapAttacksATargetWithinReach) {
    const TapCase cases[] = {
        {"fighter at 1.9", 1.9f, false, -1.0f, true},
        {"fighter at 2.0", 2.0f, false, -1.0f, false},
        {"flying fighter", 1.0f, true, -1.0f, false},
        {"flying fighter, close minion", 1.0f, true, 1.5f, true},
        {"far minion", 3.0f, false, 2.0f, false},
    };
    for (const TapCase& c : cases) {
        // A new match for each case keeps the locks, timers and attack flag of one case out of the
        // next.
        SoloMatch m;
        ASSERT_TRUE(m.started);
        withoutMinions(m.device);
        PlayerManager& sam = m.human();
        PlayerManager& bot = m.bot(0);
        holdBotsStill(m.device);
        sam.transform().setPosition(glm::vec3(0.0f));
        bot.transform().setPosition(glm::vec3(c.fighterDistance, 0.0f, 0.0f));
        // Out of touch, so that its contact neither locks nor clears the minion lock.
        body_parts::setCollidersEnabled(bot.gameObject(), false);
        sam.lockedPlayer = engine::Ref<PlayerManager>(bot);
        if (c.minionDistance >= 0.0f) {
            MinionScript& minion = minionOf(m.device, 40, nullptr);
            minion.transform().setPosition(glm::vec3(0.0f, 0.0f, c.minionDistance));
            sam.locked = engine::Ref<MinionScript>(minion);
        }
        // This frame has to run before the flight flag is set: the flag lasts only until the next
        // late tick, and the frame inside the tap must still see it.
        m.lab.frame();
        bot.onAir = c.fighterFlying;  // it lands on its next late tick (no thrower)
        tap(m.lab, m.device);
        EXPECT_EQ(attacking(sam), c.attacks) << c.what;
    }
}

TEST(FightControl, ATapWhileCarryingDoesNothing) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(0);
    // One unit is well within reach, so only the carried fighter can be what holds the attack
    // back, not the distance.
    bot.transform().setPosition(sam.transform().position() + glm::vec3(1, 0, 0));
    sam.lockedPlayer = engine::Ref<PlayerManager>(bot);
    grab(sam, m.bot(1));
    m.lab.frame();
    tap(m.lab, m.device);
    EXPECT_FALSE(attacking(sam));
}

TEST(FightControl, DuringAnAttackTheFighterLungesAndTurnsTowardItsTarget) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(0);
    holdBotsStill(m.device);
    sam.transform().setPosition(glm::vec3(0.0f));
    // Facing +z makes the x part of the forward vector start at zero, so the later check on it
    // proves a real turn toward the target on +x.
    sam.transform().setRotation(glm::quat(1, 0, 0, 0));  // facing +z
    bot.transform().setPosition(glm::vec3(1.9f, 0.0f, 0.0f));
    sam.lockedPlayer = engine::Ref<PlayerManager>(bot);
    m.lab.frame();
    tap(m.lab, m.device);
    ASSERT_TRUE(attacking(sam));
    // 1.65 x 5.25 units a second: one frame moves about 0.144.
    EXPECT_NEAR(sam.transform().position().x, 0.144f, 0.01f);
    // Seven steps of about 0.144 shrink the gap from 1.9 to about 0.89, and there the lunge has to
    // end. Without a stop, the 21 frames run so far would cover about 3.0 units and carry the
    // fighter past its target.
    m.lab.frames(20);
    const float gap = glm::distance(sam.transform().position(), bot.transform().position());
    EXPECT_LE(gap, 1.0f);
    EXPECT_GT(gap, 0.8f);
    EXPECT_GT(sam.transform().forward().x, 0.9f);
    // With the tap's own frame this makes 51 frames, about 0.85 s at 60 frames a second, so the
    // attack must be over.
    m.lab.frames(30);
    EXPECT_FALSE(attacking(sam));  // the attack lasts half a second
}

TEST(FightControl, ADragWalksTheFighterAtItsSpeedAndTheReleaseStopsIt) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    withoutMinions(m.device);
    PlayerManager& sam = m.human();
    ui::UiSystem& input = uiOf(m.device);
    const glm::vec3 start = sam.transform().position();
    input.pointerDown(0, {400.0f, 300.0f});
    m.lab.frame();
    input.pointerMove(0, {600.0f, 300.0f});  // right, beyond the base's rim
    // Sixty frames are one second, hence the 5.25 units expected below. The tolerance of 0.1 is
    // slightly more than one frame's step of 0.0875.
    m.lab.frames(60);
    EXPECT_TRUE(sam.dragging);
    EXPECT_EQ(sam._input, glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(sam.animator()->getFloat("Speed"), 1.0f);
    EXPECT_NEAR(sam.transform().position().x - start.x, 5.25f, 0.1f);
    EXPECT_NEAR(sam.transform().position().z, start.z, 1e-3f);
    input.pointerUp(0, {600.0f, 300.0f});
    // The release gets one frame to reach the fighter. The position taken after it must then stay
    // exactly the same for ten more frames.
    m.lab.frame();
    const glm::vec3 stopped = sam.transform().position();
    m.lab.frames(10);
    EXPECT_FALSE(sam.dragging);
    EXPECT_EQ(sam._input, glm::vec3(0.0f));
    EXPECT_EQ(sam.transform().position(), stopped);
    EXPECT_FALSE(FloatingJoystick::current(m.device.device)->baseShown());
}

TEST(FightControl, ATouchThatBarelyMovesNeverShowsTheJoystick) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    ui::UiSystem& input = uiOf(m.device);
    const glm::vec3 start = sam.transform().position();
    input.pointerDown(0, {400.0f, 300.0f});
    m.lab.frame();
    // Half a unit of pointer travel must not count as a drag, however long the finger stays down.
    input.pointerMove(0, {400.5f, 300.0f});
    m.lab.frames(30);
    EXPECT_FALSE(sam.dragging);
    EXPECT_EQ(sam.transform().position(), start);
}

TEST(FightControl, TheFirstDragClosesTheFirstPlayPageAndResumesTime) {
    MatchLab lab;
    GameDevice& solo = lab.add("Sam");
    // The key has to be deleted before the boot. SoloMatch boots in its constructor, which would
    // be too early, so this test builds its lab by hand.
    prefs(solo.device).deleteKey(settings_keys::kFirstMatchTutorialShown);
    lab.boot(solo);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));
    lab.frames(30);
    // Lab frames still run while the game's time stands still, which is how the drag below can be
    // noticed at all.
    ASSERT_EQ(solo.device.time().timeScale, 0.0f);
    ui::UiSystem& input = uiOf(solo);
    input.pointerDown(0, {400.0f, 300.0f});
    lab.frame();
    input.pointerMove(0, {480.0f, 300.0f});
    lab.frames(2);
    EXPECT_EQ(solo.device.time().timeScale, 1.0f);
    EXPECT_FALSE(solo.match()->firstTutorial1->activeSelf());
    EXPECT_FALSE(solo.match()->tutorial->activeSelf());
}

TEST(FightControl, TheFirstCloseMinionOpensTheMinionPageOnce) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    // With the key gone, the next contact with a minion counts as the first one.
    prefs(m.device.device).deleteKey(settings_keys::kFirstMinionTutorialShown);
    PlayerManager& sam = m.human();
    MinionScript& wild = minionOf(m.device, 50, nullptr);
    wild.transform().setPosition(sam.transform().position() + glm::vec3(0.5f, 0, 0));
    sam.onTriggerEnter(wild);
    EXPECT_TRUE(m.match().firstTutorial2->activeSelf());
    EXPECT_EQ(m.device.device.time().timeScale, 0.0f);
    m.match().closeTutorial1();
    // The same contact again, after the page was closed, must leave it closed.
    sam.onTriggerEnter(wild);
    EXPECT_FALSE(m.match().firstTutorial2->activeSelf());
}

}  // namespace
}  // namespace game_testing
