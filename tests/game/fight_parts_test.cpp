// The small parts of the fight on a match device: the guide ball, the ragdoll fix, the hand
// pose helper and the keyboard controller.
#include <gtest/gtest.h>

#include "engine/math.hpp"
#include "fight_lab.hpp"
#include "fighters/controller_keys.hpp"
#include "fighters/guide_script.hpp"
#include "fighters/ik_snap.hpp"
#include "fighters/ragdoll_bug_fix_script.hpp"
#include "fighters/ui_controller.hpp"
#include "physics_scene/rigidbody.hpp"
#include "physics_scene/shape_colliders.hpp"

namespace game_testing {
namespace {

// Runs small fight components inside a started solo match, where real frames, physics and a live
// fighter drive them. Each test builds its own SoloMatch, stops if the match did not start, sets
// its objects up, steps frames through the lab and reads the result. The two ball tests share a
// helper that creates the ball, launches it and returns its script by reference.
guideScript& launchBall(SoloMatch& m, glm::vec3 from, glm::vec3 velocity) {
    engine::GameObject* ball = m.device.device.instantiate("Guide", from);
    auto* guide = ball->getComponent<guideScript>();
    guide->launch(velocity);
    return *guide;
}

TEST(FightGuideBall, ItSpinsFiveDegreesAFrameAndGoesWhenItTouchesTheGround) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    guideScript& ball = launchBall(m, {0, 1.5f, 0}, {4, 6, 0});
    // Taken before any frame runs: once the ball is destroyed the plain reference dangles, while
    // this Ref turns false.
    const engine::Ref<engine::GameObject> object(ball.gameObject());
    const glm::quat before = object->transform().rotation();
    m.lab.frame();
    EXPECT_NEAR(engine::math::angle(before, object->transform().rotation()), 5.0f, 0.01f);
    int frames = 0;
    // The cap ends the loop for a ball that never goes, and the check on the Ref then fails.
    while (object && frames < 200) {
        m.lab.frame();
        ++frames;
    }
    // Up at 6 units a second from 1.5: back on the ground after about 1.4 s, before its 2 s.
    EXPECT_FALSE(object);
    // At 60 frames a second the flight is about 86 frames. The upper bound stays under 120, the
    // ball's whole two seconds, so its timer cannot pass for a landing.
    EXPECT_GT(frames, 60);
    EXPECT_LT(frames, 110);
}

TEST(FightGuideBall, ItLivesTwoSecondsAtMost) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    // Falling from rest covers about 20 units in 2 s, so from 40 up the timer runs out before the
    // ground is reached.
    guideScript& ball = launchBall(m, {0, 40, 0}, {0, 0, 0});
    const engine::Ref<engine::GameObject> object(ball.gameObject());
    // Two seconds are 120 frames: still there at 118, gone by 122.
    m.lab.frames(118);
    EXPECT_TRUE(object);
    m.lab.frames(4);
    EXPECT_FALSE(object);
}

TEST(FightParts, TheRagdollFixPutsAFlungPartBackOnItsAnchor) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    engine::Device& d = m.device.device;
    engine::GameObject& anchor = d.createObject("Anchor");
    anchor.transform().setPosition({1, 1, 1});
    engine::GameObject& part = d.createObject("Part");
    auto& fix = part.addComponent<ragdollBugFixScript>();
    fix.origin = engine::Ref<engine::GameObject>(anchor);
    fix.ragdoll = engine::Ref<engine::GameObject>(m.human().ragdoll.get());
    part.transform().setPosition({2.4f, 1, 1});  // 1.4 away: left alone
    m.lab.frame();
    EXPECT_EQ(part.transform().position(), glm::vec3(2.4f, 1, 1));
    // Now 1.6 away, so the two distances hold the limit between 1.4 and 1.6.
    part.transform().setPosition({2.6f, 1, 1});
    m.lab.frame();
    EXPECT_EQ(part.transform().position(), glm::vec3(1, 1, 1));
}

TEST(FightParts, IkSnapHoldsBothHandsWhileOn) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    engine::GameObject& figure = m.device.device.createObject("Figure");
    auto& snap = figure.addComponent<ikSnap>();
    // The component sits on a separate figure but drives the human's animator, so the results are
    // read from the human.
    snap.animator = engine::Ref<anim::Animator>(m.human().animator());
    snap.leftHandPos = {-1, 2, 0};
    snap.rightHandPos = {1, 2, 0};
    snap.useIK = true;
    m.lab.frame();
    const anim::Animator& a = *m.human().animator();
    EXPECT_EQ(a.ikPosition(anim::Hand::Left), glm::vec3(-1, 2, 0));
    EXPECT_EQ(a.ikPosition(anim::Hand::Right), glm::vec3(1, 2, 0));
    EXPECT_EQ(a.ikPositionWeight(anim::Hand::Right), 1.0f);
    snap.useIK = false;
    m.lab.frame();
    EXPECT_EQ(a.ikPositionWeight(anim::Hand::Left), 0.0f);
}

TEST(FightParts, TheKeyboardControllerJumpsFromTheGroundAndFliesOnTheJetpack) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    engine::Device& d = m.device.device;
    engine::GameObject& body = d.createObject("Jumper");
    body.transform().setPosition({20, 1.0f, 20});
    auto& rigidbody = body.addComponent<physics::Rigidbody>();
    // Without gravity, no fall is mixed into the vertical speeds checked below.
    rigidbody.setUseGravity(false);
    body.addComponent<physics::SphereCollider>().setRadius(0.5f);
    engine::GameObject& feet = d.createObject("Feet", &body.transform());
    feet.transform().setLocalPosition({0, -0.5f, 0});
    engine::GameObject& floor = d.createObject("Floor");
    // The floor's top is at 0.4 + 0.1 = 0.5, exactly where the sphere's underside and the feet
    // are.
    floor.transform().setPosition({20, 0.4f, 20});
    floor.addComponent<physics::BoxCollider>().setSize({4, 0.2f, 4});
    auto& controller = body.addComponent<UIController>();
    // Every layer bit is set, so the floor counts as ground whatever its layer.
    controller.Ground = ~0u;
    m.lab.frames(2);
    EXPECT_TRUE(controller._isGrounded);
    pressJump(d);
    m.lab.frame();
    // Enough to rise 2 units: sqrt(2 x 2 x 9.81), less a frame of air resistance.
    EXPECT_NEAR(rigidbody.velocity().y, std::sqrt(2.0f * 2.0f * 9.81f), 0.1f);
    setLeftShift(d, true);
    m.lab.frame();
    EXPECT_TRUE(controller.isJetpack);
    EXPECT_FLOAT_EQ(controller.Speed, 6.25f);
    // The climb speed replaces the jump's 6.26 instead of adding to it.
    EXPECT_NEAR(rigidbody.velocity().y, 1.0f, 0.02f);
    setLeftShift(d, false);
    m.lab.frame();
    // The extra quarter, 5 x 1.25 = 6.25, is gone a frame after release.
    EXPECT_FLOAT_EQ(controller.Speed, 5.0f);
}

}  // namespace
}  // namespace game_testing
