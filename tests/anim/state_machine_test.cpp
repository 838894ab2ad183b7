/*
 * Drives a StateMachine built from an inline controller and checks its timing without a skeleton
 * or clips. The tests set parameters or jump with play(), advance with step() for one update or
 * run() for many, and then look at the returned event names, the current state and its normalized
 * time. That time counts passes and does not wrap, so 1.5 means one and a half passes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anim/controller_loader.hpp"
#include "anim/state_machine.hpp"

namespace anim {
namespace {

// "Loop" repeats every second with a step at a quarter of each pass; "Once" plays one second,
// releases half-way and hands over to "After" at its end; "go" and "dir" drive the rest.
constexpr const char* kController = R"({
  "name": "machine-test",
  "parameters": [ { "name": "go", "type": "trigger" }, { "name": "dir", "type": "int" },
                  { "name": "Speed", "type": "float" }, { "name": "busy", "type": "bool" },
                  { "name": "again", "type": "trigger" } ],
  "default_state": "Loop",
  "states": [
    { "name": "Loop", "length": 1.0, "loop": true,
      "events": [ { "time": 0.25, "method": "step" } ],
      "transitions": [
        { "to": "Once", "duration": 0.2, "conditions": [ { "parameter": "go", "mode": "if" } ] },
        { "to": "After", "exit_time": 1.0, "conditions": [
          { "parameter": "dir", "mode": "equals", "threshold": 1 } ] } ] },
    { "name": "Once", "length": 1.0,
      "events": [ { "time": 0.5, "method": "release" } ],
      "transitions": [ { "to": "After", "exit_time": 1.0 } ] },
    { "name": "After", "length": 2.0, "loop": true,
      "events": [ { "time": 0.0, "method": "begin" } ] }
  ],
  "any_state": [
    { "to": "Loop", "conditions": [ { "parameter": "busy", "mode": "if" } ] },
    { "to": "After", "to_self": true, "conditions": [ { "parameter": "again", "mode": "if" } ] }
  ]
})";

class StateMachineTest : public ::testing::Test {
  protected:
    StateMachineTest() : machine(load()) {}

    static std::shared_ptr<const ControllerDef> load() {
        ControllerLoad result = parseController(kController, "machine-test.json");
        EXPECT_TRUE(result) << result.error;
        return result.controller;
    }

    // Runs `seconds` in frames of `frame` and returns every event method met, in order.
    std::vector<std::string> run(double seconds, float frame) {
        std::vector<std::string> methods;
        // The margin of 1e-9 stops an extra frame when the summed time ends a hair short of
        // `seconds`.
        for (double t = 0.0; t < seconds - 1e-9; t += frame) {
            for (const FiredEvent& event : machine.update(frame))
                methods.emplace_back(event.method);
        }
        return methods;
    }

    std::vector<std::string> step(float dt) {
        std::vector<std::string> methods;
        for (const FiredEvent& event : machine.update(dt)) methods.emplace_back(event.method);
        return methods;
    }

    StateMachine machine;
};

using Methods = std::vector<std::string>;

TEST_F(StateMachineTest, StartsInTheDefaultStateWithDefaultValues) {
    EXPECT_EQ(machine.currentStateName(), "Loop");
    EXPECT_EQ(machine.normalizedTime(), 0.0);
    EXPECT_FALSE(machine.getBool("go"));
    EXPECT_EQ(machine.getInteger("dir"), 0);
}

TEST_F(StateMachineTest, LoopingEventFiresOncePerLoopAtFrameRate) {
    EXPECT_EQ(run(3.0, 1.0f / 60.0f), Methods(3, "step"));
    EXPECT_NEAR(machine.normalizedTime(), 3.0, 1e-6);
}

TEST_F(StateMachineTest, OneLongStepFiresOncePerPassItCrosses) {
    struct Case {
        float dt;
        size_t fired;
    };
    // A step that ends exactly on an event fires it, as 0.25 does. A step of 3.5 s crosses 0.25,
    // 1.25, 2.25 and 3.25, hence four.
    for (const Case c :
         {Case{0.2f, 0}, Case{0.25f, 1}, Case{1.0f, 1}, Case{1.25f, 2}, Case{3.5f, 4}}) {
        machine.play("Loop");
        EXPECT_EQ(step(c.dt).size(), c.fired) << "dt " << c.dt;
    }
}

TEST_F(StateMachineTest, StallReplaysAtMostABoundedNumberOfPasses) {
    const size_t fired = step(1000.0f).size();
    EXPECT_GE(fired, 1u);
    // A step can touch one more pass than it completes, as 1.25 s above fires twice, so one event
    // over the limit is allowed.
    EXPECT_LE(fired, static_cast<size_t>(StateMachine::kMaxPassesPerStep) + 1);
}

TEST_F(StateMachineTest, EventAtTheStartFiresOnEntryAndOncePerLaterPass) {
    machine.play("After");
    // The event at time 0 comes with the first update after play(). The 19 quiet frames then bring
    // the time to 1.91 s, and the last step crosses the 2 s mark.
    EXPECT_EQ(step(0.01f), Methods{"begin"});
    EXPECT_EQ(run(1.9, 0.1f), Methods{});
    EXPECT_EQ(step(0.2f), Methods{"begin"});
}

TEST_F(StateMachineTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    ASSERT_TRUE(machine.setTrigger("go"));
    EXPECT_TRUE(machine.getBool("go"));
    // The transition is taken at the start of the step, so the whole 0.1 s is spent in "Once".
    step(0.1f);
    EXPECT_EQ(machine.currentStateName(), "Once");
    EXPECT_FALSE(machine.getBool("go"));
    EXPECT_NEAR(machine.normalizedTime(), 0.1, 1e-6);
}

TEST_F(StateMachineTest, UnusedTriggerStaysPendingUntilAStateUsesIt) {
    // Neither "After" nor any_state tests "go", so the trigger survives ten frames until it is
    // reset by hand.
    machine.play("After");
    machine.setTrigger("go");
    run(1.0, 0.1f);
    EXPECT_TRUE(machine.getBool("go"));
    EXPECT_TRUE(machine.resetTrigger("go"));
    EXPECT_FALSE(machine.getBool("go"));
}

TEST_F(StateMachineTest, LongStepThroughANonLoopingStateStillFiresItsEvent) {
    machine.play("Once");
    // The release at 0.5 s, the entry into "After" and its second pass 2 s later all fall within
    // this one update and are reported in the order they happen.
    EXPECT_EQ(step(4.0f), (Methods{"release", "begin", "begin"}));
    EXPECT_EQ(machine.currentStateName(), "After");
    // The 3 s left after the exit at 1 s carry on into "After" (2 s per pass).
    EXPECT_NEAR(machine.normalizedTime(), 1.5, 1e-6);
}

TEST_F(StateMachineTest, ExitTimeTransitionWaitsForTheEndOfThePass) {
    run(0.3, 0.1f);
    machine.setInteger("dir", 1);
    run(0.6, 0.1f);
    EXPECT_EQ(machine.currentStateName(), "Loop");
    // From 0.9 s this step reaches 1.1 s: the exit is taken at 1 s and the other 0.1 s goes to
    // "After", 0.05 of its 2 s pass.
    step(0.2f);
    EXPECT_EQ(machine.currentStateName(), "After");
    EXPECT_NEAR(machine.normalizedTime(), 0.1 / 2.0, 1e-6);
}

TEST_F(StateMachineTest, AnyStateTransitionRestartsTheCurrentStateOnlyWhenAllowed) {
    machine.setBool("busy", true);
    run(0.5, 0.1f);  // already in "Loop": not restarted although "busy" holds every frame
    EXPECT_NEAR(machine.normalizedTime(), 0.5, 1e-6);

    // While "busy" holds, its any_state transition to "Loop" would compete with the one tested
    // next.
    machine.setBool("busy", false);
    machine.play("After", 0.5);
    machine.setTrigger("again");
    // A restart leaves just this step, 0.1 s of 2 s; without one the time would be past 0.05.
    step(0.1f);
    EXPECT_EQ(machine.currentStateName(), "After");
    EXPECT_NEAR(machine.normalizedTime(), 0.05, 1e-6);
}

TEST_F(StateMachineTest, CrossFadeRunsForTheTransitionDuration) {
    machine.setTrigger("go");
    step(0.05f);
    ASSERT_TRUE(machine.fade().has_value());
    EXPECT_EQ(machine.fade()->fromState, machine.controller().findState("Loop"));
    // A fade of 0.2 s that has run for 0.05 s has weight 0.25. The state being left keeps
    // advancing during the fade, so fromTime has moved as well.
    EXPECT_NEAR(machine.fade()->weight(), 0.25f, 1e-5f);
    EXPECT_NEAR(machine.fade()->fromTime, 0.05, 1e-6);
    step(0.16f);
    EXPECT_FALSE(machine.fade().has_value());
}

// A refused setter returns false, and reading an unknown name gives 0 rather than an error.
TEST_F(StateMachineTest, SettersRefuseUnknownNamesAndOtherKinds) {
    EXPECT_FALSE(machine.setFloat("go", 1.0f));
    EXPECT_FALSE(machine.setTrigger("Speed"));
    EXPECT_FALSE(machine.setBool("dir", true));
    EXPECT_FALSE(machine.setInteger("nope", 1));
    EXPECT_FALSE(machine.setFloat("Speed", std::nanf("")));
    EXPECT_FALSE(machine.parameterId("nope").valid());
    EXPECT_TRUE(machine.setFloat("Speed", 0.75f));
    EXPECT_EQ(machine.getFloat("Speed"), 0.75f);
    EXPECT_EQ(machine.getFloat("nope"), 0.0f);
}

// Negative, NaN and infinite steps must leave the time at 0.3, and neither an unknown name nor an
// index beyond the three states may change the current one.
TEST_F(StateMachineTest, BadStepsAndUnknownStatesChangeNothing) {
    step(0.3f);
    for (const float dt : {-1.0f, std::nanf(""), INFINITY}) step(dt);
    EXPECT_NEAR(machine.normalizedTime(), 0.3, 1e-6);
    EXPECT_FALSE(machine.play("Nowhere"));
    machine.play(99);
    EXPECT_EQ(machine.currentStateName(), "Loop");
}

}  // namespace
}  // namespace anim
