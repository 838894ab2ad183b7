/*
 * Checks the life and motion of bodies in a physics world: stale ids, refused definitions,
 * gravity, kinematic moves, type switches, disabling and joints. Each test gets a fresh world from
 * the fixture, fills it through the shared builders, advances it in fixed steps and reads poses
 * and velocities back. The world logs into a small in-memory sink, which lets a test count the
 * refusals. Expected positions follow from the step length, so changing it shifts the numbers the
 * tolerances were chosen for.
 */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include "physics/world.hpp"
#include "world_builders.hpp"

namespace physics {
namespace {

using testing::addBody;
using testing::addStatic;
using testing::BodyWithCollider;

using testing::kStep;

class WorldBodies : public ::testing::Test {
  protected:
    // Declared before the world because members are built in order and the world's logger takes
    // this sink. It keeps the last 16 messages, more than any test here counts.
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink =
        std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    World world{std::make_shared<spdlog::logger>("physics-test", sink)};

    // Adding 0.02 over and over drifts by rounding. The small margin stops a sum that lands just
    // under the target from causing one step too many: 1.0 gives 50 steps, 0.1 gives 5.
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kStep) world.step(kStep);
    }

    // A heavy weightless anchor at (0, 5, 0) and a bob at (bobX, 5, 0), joined at (pivotX, 5, 0)
    // by a joint that lets the bob swing freely.
    struct Pendulum {
        BodyWithCollider anchor;
        BodyWithCollider bob;
        JointId joint;
    };
    Pendulum pendulum(float bobX, float pivotX) {
        const auto anchor = addBody(world, BodyType::Dynamic, SphereShape{0.2f}, {0, 5, 0});
        const auto bob = addBody(world, BodyType::Dynamic, SphereShape{0.2f}, {bobX, 5, 0});
        world.setUseGravity(anchor.body, false);
        // With this mass the swinging bob hardly drags the anchor along, though the anchor is a
        // dynamic body that nothing else holds in place.
        world.setMass(anchor.body, 1000.0f);
        JointDef joint;
        joint.parent = anchor.body;
        joint.child = bob.body;
        // The frame is given in world space, in the same coordinates as the two body positions.
        joint.frame.position = {pivotX, 5, 0};
        joint.swingSpan1 = joint.swingSpan2 = 3.0f;
        return {anchor, bob, world.createJoint(joint)};
    }
};

// The second body takes over the first one's index, yet its id compares unequal, so an id holds
// more than the slot number. Looking at the index alone would let the stale calls below move or
// destroy the new body.
TEST_F(WorldBodies, RemovedIdsReadAsGoneEvenWhenTheirSlotIsReused) {
    const auto first = addBody(world, BodyType::Kinematic, SphereShape{1}, {0, 0, 0});
    world.destroyBody(first.body);
    EXPECT_FALSE(world.isValid(first.body));
    EXPECT_FALSE(world.isValid(first.collider));  // colliders go with their body

    const auto second = addBody(world, BodyType::Kinematic, SphereShape{1}, {1, 2, 3});
    EXPECT_EQ(second.body.index, first.body.index);
    EXPECT_NE(second.body, first.body);
    EXPECT_FALSE(world.isValid(first.body));
    // A stale id changes nothing.
    world.setBodyPose(first.body, Pose{{9, 9, 9}});
    world.destroyBody(first.body);
    world.destroyCollider(first.collider);
    EXPECT_TRUE(world.isValid(second.body));
    EXPECT_EQ(world.bodyPose(second.body).position, glm::vec3(1, 2, 3));
    EXPECT_FALSE(world.isValid(BodyId{}));
}

TEST_F(WorldBodies, BadDefinitionsAreRefusedWithALogLine) {
    const BodyId body = world.createBody(BodyDef{});
    // Works on its own copy of the definition and attaches it to a valid body, so a missing body
    // cannot be the cause of the refusal.
    const auto refused = [&](ColliderDef def) {
        def.body = body;
        return world.createCollider(def).isNull();
    };
    const auto shaped = [](Shape shape) {
        ColliderDef def;
        def.shape = std::move(shape);
        return def;
    };
    ColliderDef badLayer;
    badLayer.layer = 32;
    EXPECT_TRUE(refused(badLayer));
    EXPECT_TRUE(refused(shaped(SphereShape{0.0f})));
    EXPECT_TRUE(refused(shaped(BoxShape{{1, -1, 1}})));
    EXPECT_TRUE(refused(shaped(CapsuleShape{0.5f, 0.0f})));
    // Three vertices allow indices 0 to 2, so 3 points past the end.
    EXPECT_TRUE(refused(shaped(MeshShape{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}})));
    // Two indices do not make a whole triangle.
    EXPECT_TRUE(refused(shaped(MeshShape{{{0, 0, 0}, {1, 0, 0}}, {0, 1}})));
    ColliderDef orphan;
    orphan.body = BodyId{77, 1};
    EXPECT_TRUE(world.createCollider(orphan).isNull());
    BodyDef massless;
    massless.mass = 0.0f;
    EXPECT_TRUE(world.createBody(massless).isNull());
    // Seven colliders and one body were refused, with one line each. Asking for up to 16 would
    // also reveal extra lines, including any from the valid body made at the start.
    EXPECT_EQ(sink->last_formatted(16).size(), 8u);
    EXPECT_TRUE(world.bodyColliders(body).empty());
}

TEST_F(WorldBodies, DynamicBodyFallsUnderGravityUnlessSwitchedOff) {
    const auto falling = addBody(world, BodyType::Dynamic, SphereShape{0.5f}, {0, 10, 0});
    const auto floating = addBody(world, BodyType::Dynamic, SphereShape{0.5f}, {5, 10, 0});
    world.setUseGravity(floating.body, false);
    world.setLinearVelocity(floating.body, {1, 0, 0});
    run(1.0f);
    // Semi-implicit Euler at 50 Hz falls a little further than g t^2 / 2.
    EXPECT_NEAR(world.bodyPose(falling.body).position.y, 10.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(world.linearVelocity(falling.body).y, -9.81f, 0.01f);
    EXPECT_NEAR(world.bodyPose(floating.body).position.y, 10.0f, 1e-4f);
    EXPECT_NEAR(world.bodyPose(floating.body).position.x, 6.0f, 1e-3f);
}

TEST_F(WorldBodies, KinematicBodyCarriesItsCollidersAtTheirOffsets) {
    const auto body = addBody(world, BodyType::Kinematic, SphereShape{0.5f}, {0, 0, 0});
    ColliderDef hand;
    hand.shape = SphereShape{0.1f};
    hand.body = body.body;
    hand.pose.position = {1, 0, 0};
    hand.isTrigger = true;
    const ColliderId handId = world.createCollider(hand);
    // A quarter turn about y takes the hand's offset (1, 0, 0) to (0, 0, -1); adding the body's
    // position gives (0, 2, -1).
    const Pose moved{{0, 2, 0}, glm::angleAxis(glm::half_pi<float>(), glm::vec3{0, 1, 0})};
    world.setBodyPose(body.body, moved);
    run(0.1f);
    EXPECT_EQ(world.bodyPose(body.body).position, moved.position);
    const glm::vec3 handAt = world.colliderWorldPose(handId).position;
    EXPECT_NEAR(handAt.x, 0.0f, 1e-5f);
    EXPECT_NEAR(handAt.y, 2.0f, 1e-5f);
    EXPECT_NEAR(handAt.z, -1.0f, 1e-5f);
    EXPECT_EQ(world.colliderBody(handId), body.body);
}

TEST_F(WorldBodies, KinematicBodyPushesDynamicOnes) {
    const auto pusher =
        addBody(world, BodyType::Kinematic, BoxShape{{0.5f, 0.5f, 0.5f}}, {-2, 0, 0});
    const auto crate = addBody(world, BodyType::Dynamic, BoxShape{{0.5f, 0.5f, 0.5f}}, {0, 0, 0});
    world.setUseGravity(crate.body, false);
    for (int i = 0; i < 50; ++i) {
        // The pusher advances 0.05 per step. The facing sides meet at x = -0.5 when i is 20, and
        // the remaining steps drive the crate ahead of it.
        world.setBodyPose(pusher.body, Pose{{-2.0f + 0.05f * static_cast<float>(i), 0, 0}});
        world.step(kStep);
    }
    EXPECT_GT(world.bodyPose(crate.body).position.x, 0.3f);
}

TEST_F(WorldBodies, SwitchingTypeKeepsThePoseAndCarriesTheMotion) {
    const auto body = addBody(world, BodyType::Kinematic, SphereShape{0.5f}, {0, 5, 0});
    // Several small moves, each followed by a step, give the kinematic body a speed that the
    // switch to dynamic can hand on.
    for (int i = 1; i <= 5; ++i) {
        world.setBodyPose(body.body, Pose{{0.1f * static_cast<float>(i), 5, 0}});
        world.step(kStep);
    }
    world.setBodyType(body.body, BodyType::Dynamic);
    EXPECT_EQ(world.bodyType(body.body), BodyType::Dynamic);
    EXPECT_NEAR(world.bodyPose(body.body).position.x, 0.5f, 1e-5f);
    EXPECT_NEAR(world.linearVelocity(body.body).x, 5.0f, 0.01f);  // 0.1 per 0.02 s
    run(0.5f);
    const Pose flying = world.bodyPose(body.body);
    // In 25 steps the body falls about 1.28 from 5 and, at speed 5, travels about 2.5 on from x =
    // 0.5.
    EXPECT_LT(flying.position.y, 4.0f);
    EXPECT_GT(flying.position.x, 2.5f);

    world.setBodyType(body.body, BodyType::Kinematic);
    run(0.5f);
    // Compared exactly: a kinematic body stays where it was put, with no leftover velocity or
    // gravity.
    EXPECT_EQ(world.bodyPose(body.body).position, flying.position);
}

TEST_F(WorldBodies, DisabledBodyStandsStillAndResumes) {
    const auto body = addBody(world, BodyType::Dynamic, SphereShape{0.5f}, {0, 5, 0});
    world.setBodyEnabled(body.body, false);
    run(0.5f);
    EXPECT_EQ(world.bodyPose(body.body).position.y, 5.0f);
    // A disabled body is hidden from queries too, so the ray straight down through it finds
    // nothing.
    EXPECT_FALSE(world.raycast({0, 10, 0}, {0, -1, 0}).has_value());
    world.setBodyEnabled(body.body, true);
    run(0.5f);
    EXPECT_LT(world.bodyPose(body.body).position.y, 4.0f);
}

TEST_F(WorldBodies, JointHoldsTwoBodiesTogether) {
    const auto [anchor, bob, joint] = pendulum(1.0f, 0.5f);
    ASSERT_FALSE(joint.isNull());
    run(1.0f);
    // The joint point, seen from either body, stays one point while the bob swings down.
    const glm::vec3 onAnchor = world.bodyPose(anchor.body).transformPoint({0.5f, 0, 0});
    const glm::vec3 onBob = world.bodyPose(bob.body).transformPoint({-0.5f, 0, 0});
    EXPECT_LT(glm::length(onAnchor - onBob), 0.02f);
    // Without this check, a bob that never moved would satisfy the joint test as well.
    EXPECT_LT(world.bodyPose(bob.body).position.y, 4.8f);
}

// A growing ragdoll moves its joints in place: the pivot is the new frame, and the two
// overlapping bodies still never touch.
TEST_F(WorldBodies, MovedJointPivotsAtItsNewFrame) {
    // Two radii of 0.2 at a distance of 0.3 overlap from the start, so contact between the joined
    // bodies would show up as events.
    const auto [anchor, bob, id] = pendulum(0.3f, 0.15f);
    ASSERT_FALSE(id.isNull());
    world.setJointFrame(id, Pose{{0.1f, 5, 0}});
    // Had the NaN been taken over, the distance below would be NaN too and fail its comparison.
    world.setJointFrame(id, Pose{{std::nanf(""), 5, 0}});  // ignored
    run(1.0f);
    const glm::vec3 onAnchor = world.bodyPose(anchor.body).transformPoint({0.1f, 0, 0});
    // The new pivot at x = 0.1 lies 0.2 to the left of the bob's centre at 0.3.
    const glm::vec3 onBob = world.bodyPose(bob.body).transformPoint({-0.2f, 0, 0});
    EXPECT_LT(glm::length(onAnchor - onBob), 0.02f);
    EXPECT_LT(world.bodyPose(bob.body).position.y, 4.9f);
    EXPECT_TRUE(world.takeContactEvents().empty());

    world.destroyJoint(id);
    world.setJointFrame(id, Pose{{0, 5, 0}});  // a gone joint: nothing happens
    EXPECT_FALSE(world.isValid(id));
}

}  // namespace
}  // namespace physics
