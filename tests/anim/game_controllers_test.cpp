/*
 * Loads the fighter and minion JSON files and plays them through an AnimationPlayer with the
 * humanoid skeleton and clips. A test sets machine parameters, advances time in fixed frames with
 * run(), which counts one named event, and then checks the current state. A parameter takes effect
 * in the updates that follow it, so it has to be set before the run that should show it.
 * GoogleTest builds a new fixture for each test, so each one starts with a fresh player.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/animation_player.hpp"
#include "anim/controller_loader.hpp"
#include "anim/humanoid.hpp"
#include "anim/humanoid_clips.hpp"
#include "support/frame_time.hpp"

// The shipped fighter and minion controllers, driven the way the game drives them.
namespace anim {
namespace {

using test_support::kFrame;

// Passing the clip names makes the parser refuse a controller that uses a clip the humanoid set
// lacks.
std::shared_ptr<const ControllerDef> loadShipped(const char* file) {
    const std::vector<std::string> clipNames = makeHumanoidClips().names();
    ControllerLoad load =
        loadControllerFile(std::string(BRAWL_SOURCE_DIR) + "/data/controllers/" + file, clipNames);
    // EXPECT is needed because ASSERT returns without a value, which does not compile in a
    // function with a result. After a failure the returned pointer is null.
    EXPECT_TRUE(load) << load.error;
    return load.controller;
}

class ShippedController : public ::testing::Test {
  protected:
    explicit ShippedController(const char* file)
        : player(loadShipped(file), std::make_shared<const Skeleton>(makeHumanoidSkeleton()),
                 std::make_shared<const ClipSet>(makeHumanoidClips())) {}

    StateMachine& machine() { return player.machine(); }
    const std::string& state() { return player.machine().currentStateName(); }

    // Plays `seconds` at 60 frames per second; returns how often `method` was called.
    int run(float seconds, const std::string& method) {
        int count = 0;
        // Rounding keeps a quotient just under a whole number from losing a frame: 0.25 s gives 15
        // frames.
        const long frames = std::lround(seconds / kFrame);
        for (long frame = 0; frame < frames; ++frame) {
            for (const FiredEvent& event : player.update(kFrame)) count += event.method == method;
        }
        return count;
    }

    AnimationPlayer player;
};

class FighterController : public ShippedController {
  protected:
    FighterController() : ShippedController("fighter.json") {}
};

class MinionController : public ShippedController {
  protected:
    MinionController() : ShippedController("minion.json") {}
};

// A missing name gives a negative index, so ASSERT leaves before it can be used as a subscript. It
// leaves only this helper; the calling test goes on to its next check.
void expectParameter(const ControllerDef& c, const char* name, ParameterType type) {
    const int index = c.findParameter(name);
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(c.parameters[static_cast<size_t>(index)].type, type) << name;
}

TEST_F(FighterController, DeclaresWhatTheGameSetsAndReads) {
    const ControllerDef& c = machine().controller();
    expectParameter(c, "Speed", ParameterType::Float);
    expectParameter(c, "attack", ParameterType::Bool);
    expectParameter(c, "attackDir", ParameterType::Int);
    for (const char* trigger : {"pickup", "throw", "saved", "carried", "thrown"}) {
        expectParameter(c, trigger, ParameterType::Trigger);
    }
    for (const char* name : {"Attack", "Attack 0", "Carry", "Throw"}) {
        EXPECT_GE(c.findState(name), 0) << name;
    }
    EXPECT_TRUE(player.unboundClips().empty());
}

TEST_F(FighterController, WalksWhileSpeedIsOne) {
    machine().setFloat("Speed", 1.0f);
    run(0.1f, "");
    EXPECT_EQ(state(), "Walk");
    machine().setFloat("Speed", 0.0f);
    run(0.1f, "");
    EXPECT_EQ(state(), "Idle");
}

TEST_F(FighterController, ATapAttackLandsOneBlowWithTheChosenHand) {
    struct Case {
        int attackDir;
        const char* state;
    };
    for (const Case c : {Case{0, "Attack"}, Case{1, "Attack 0"}}) {
        machine().play("Idle");
        machine().setInteger("attackDir", c.attackDir);
        machine().setBool("attack", true);
        // The blow may fall in any of the three runs, which together cover 1 s, so their counts
        // are added and the total must be exactly one.
        int blows = run(0.25f, "hitMinionM");
        EXPECT_EQ(state(), c.state);
        blows += run(0.25f, "hitMinionM");
        machine().setBool("attack", false);  // the fighter ends the attack after 0.5 s
        blows += run(0.5f, "hitMinionM");
        EXPECT_EQ(blows, 1) << c.state;
        EXPECT_EQ(state(), "Idle");
    }
}

TEST_F(FighterController, HeldAttackLandsABlowEveryPassAndSwitchesHandsAtPassEnds) {
    machine().setBool("attack", true);
    int blows = run(1.0f, "hitMinionM");
    EXPECT_EQ(state(), "Attack");
    // The switch comes after 1 s with attack still held. Four blows in 2 s means one each half
    // second on average, with none lost or doubled at the change of hand.
    machine().setInteger("attackDir", 1);
    blows += run(1.0f, "hitMinionM");
    EXPECT_EQ(state(), "Attack 0");
    EXPECT_EQ(blows, 4);
}

TEST_F(FighterController, PickUpCarryAndThrowReleaseOnce) {
    machine().setTrigger("pickup");
    run(0.1f, "");
    EXPECT_EQ(state(), "Pickup");
    run(0.3f, "");
    EXPECT_EQ(state(), "Carry");
    run(2.5f, "");
    EXPECT_EQ(state(), "Carry");
    machine().setTrigger("throw");
    EXPECT_EQ(run(0.1f, "release"), 0);
    EXPECT_EQ(state(), "Throw");
    EXPECT_EQ(run(1.0f, "release"), 1);
    EXPECT_EQ(state(), "Idle");
}

TEST_F(FighterController, CarrierWhoseVictimEscapesNeverReleases) {
    machine().play("Carry");
    machine().setTrigger("saved");
    EXPECT_EQ(run(1.0f, "release"), 0);
    EXPECT_EQ(state(), "Idle");
}

// Three seconds without a trigger must not end "Carried". The "thrown" trigger does, and the way
// back to "Idle" must call init exactly once.
TEST_F(FighterController, VictimDanglesThenGetsUpAndCallsInitOnce) {
    machine().setTrigger("carried");
    run(3.0f, "");
    EXPECT_EQ(state(), "Carried");
    machine().setTrigger("thrown");
    EXPECT_EQ(run(1.5f, "init"), 1);
    EXPECT_EQ(state(), "Idle");
}

TEST_F(FighterController, DisabledAnimatorHoldsStillAndFiresNothing) {
    machine().setBool("attack", true);
    player.setEnabled(false);
    EXPECT_EQ(run(2.0f, "hitMinionM"), 0);
    EXPECT_EQ(state(), "Idle");
    // Comparing with exactly 0.0 works because a disabled player adds no time at all, so there is
    // no rounding.
    EXPECT_EQ(machine().normalizedTime(), 0.0);
}

TEST_F(MinionController, DeclaresWhatTheMinionSets) {
    const ControllerDef& c = machine().controller();
    expectParameter(c, "Speed", ParameterType::Float);
    expectParameter(c, "attack", ParameterType::Bool);
    expectParameter(c, "hit", ParameterType::Trigger);
}

TEST_F(MinionController, AttacksOncePerPassAndFlinchesOnEveryHit) {
    machine().setBool("attack", true);
    EXPECT_EQ(run(1.6f, "hitMinionM"), 2);
    machine().setTrigger("hit");
    run(0.2f, "");
    EXPECT_EQ(state(), "Hit");
    const double halfWay = machine().normalizedTime();
    machine().setTrigger("hit");  // a second blow restarts the flinch
    // Had the second hit been ignored, this frame would have moved the time past halfWay instead
    // of back near the start.
    run(kFrame, "");
    EXPECT_LT(machine().normalizedTime(), halfWay);
    machine().setBool("attack", false);
    run(0.6f, "");
    EXPECT_EQ(state(), "Idle");
}

}  // namespace
}  // namespace anim
