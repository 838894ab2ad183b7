/*
 * Tests Ragdoll directly on a World, with no scene objects around it. `make` lets the ragdoll
 * create its own bodies from `def`, while the bound tests hand it bodies made beforehand. Either
 * way a test sets weights, a mode or a target pose, then calls `run`, which alternates ragdoll
 * updates with world steps, and measures how far the bones lie from where they should be. The
 * fixture has no ground, so an active ragdoll stands only by its pins.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "humanoid_skeleton.hpp"
#include "physics/ragdoll.hpp"
#include "physics/world.hpp"
#include "world_builders.hpp"

namespace physics {
namespace {

using testing::kStep;
// Index of the spine in the table of humanoidRagdoll; it has to change if the bones there are
// reordered.
constexpr std::size_t kSpine = 7;

class RagdollTest : public ::testing::Test {
  protected:
    // Held by the fixture, so it outlives the ragdolls, which the tests keep in local pointers.
    World world{nullptr};
    RagdollDef def = testing::humanoidRagdoll({0, 0, 0}, 15);

    std::unique_ptr<Ragdoll> make(RagdollMode mode) {
        def.mode = mode;
        return Ragdoll::create(world, def, nullptr);
    }
    void run(Ragdoll& ragdoll, float seconds) {
        // The slack of 1e-4 keeps rounding in `t` from adding a step: run(ragdoll, kStep) does one
        // pass at t = 0 and stops at t = kStep. The update comes before the step so that the step
        // already simulates what it sets.
        for (float t = 0; t < seconds - 1e-4f; t += kStep) {
            ragdoll.update(kStep);
            world.step(kStep);
        }
    }
    std::vector<Pose> restPose() const {
        std::vector<Pose> pose;
        for (const BoneDef& b : def.bones) pose.push_back(b.rest);
        return pose;
    }
    // The largest distance of any of the first `count` bones from its place in `target`.
    float largestMiss(const Ragdoll& ragdoll, const std::vector<Pose>& target,
                      std::size_t count = 15) const {
        float worst = 0;
        // `target` is indexed by muscle and must hold a pose for each one compared; `count` may
        // exceed the number of muscles.
        for (std::size_t i = 0; i < std::min(count, ragdoll.muscleCount()); ++i) {
            worst = std::max(worst, glm::length(ragdoll.bonePose(i).position - target[i].position));
        }
        return worst;
    }
};

// Pin and muscle weights per muscle range, as a fighter sets them.
struct Stiffness {
    const char* name;
    float core;   // muscles 0 and 7
    float limbs;  // muscles 8 to 14
};

class RagdollRecovery : public RagdollTest, public ::testing::WithParamInterface<Stiffness> {};

TEST_P(RagdollRecovery, SpineKnockedInActiveModeSwaysAndRecovers) {
    auto ragdoll = make(RagdollMode::Active);
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_EQ(ragdoll->muscleCount(), 15u);
    // Only pelvis and spine here, and head and arms below; the legs, muscles 1 to 6, keep the
    // weights the ragdoll starts with.
    for (std::size_t i : {0u, 7u}) {
        ragdoll->setPinWeight(i, GetParam().core);
        ragdoll->setMuscleWeight(i, GetParam().core);
    }
    for (std::size_t i = 8; i < 15; ++i) {
        ragdoll->setPinWeight(i, GetParam().limbs);
        ragdoll->setMuscleWeight(i, GetParam().limbs);
    }
    run(*ragdoll, 1.0f);
    // Only the stiff setting holds the limbs firmly enough to be compared with the rest pose
    // itself.
    if (GetParam().limbs == 1.0f) {
        EXPECT_LT(largestMiss(*ragdoll, restPose()), 0.02f);
    }
    // Loose limbs hang lower than the pose; the sway is measured from wherever it settled.
    std::vector<Pose> settled;
    for (std::size_t i = 0; i < ragdoll->muscleCount(); ++i)
        settled.push_back(ragdoll->bonePose(i));

    // The game's hit impulse.
    world.setLinearVelocity(ragdoll->muscleBody(kSpine), {25, 0, 0});
    float sway = 0;
    for (int i = 0; i < 15; ++i) {
        // One step at a time, so that the largest sway on the way is caught and not just the last
        // position.
        run(*ragdoll, kStep);
        sway = std::max(sway, largestMiss(*ragdoll, settled));
    }
    EXPECT_GT(sway, 0.15f);
    run(*ragdoll, 2.0f);
    // The firm core (pelvis, legs, spine) is back; loose limbs may still be swinging.
    const std::size_t firm = GetParam().limbs == 1.0f ? 15 : 8;
    EXPECT_LT(largestMiss(*ragdoll, settled, firm), 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Weights, RagdollRecovery,
                         ::testing::Values(Stiffness{"Stiff", 1.0f, 1.0f},
                                           Stiffness{"Idle", 0.7f, 0.1f}),
                         [](const ::testing::TestParamInfo<Stiffness>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(RagdollTest, WithoutWeightsTheActiveRagdollCollapses) {
    auto ragdoll = make(RagdollMode::Active);
    for (std::size_t i = 0; i < ragdoll->muscleCount(); ++i) {
        ragdoll->setPinWeight(i, 0.0f);
        ragdoll->setMuscleWeight(i, 0.0f);
    }
    run(*ragdoll, 1.0f);
    // The pelvis starts at y = 1, so a negative height means it dropped by more than a unit.
    EXPECT_LT(ragdoll->bonePose(0).position.y, 0.0f);  // nothing below it: it falls
    // The joints still hold the bones together.
    const float thigh = glm::length(ragdoll->bonePose(1).position - ragdoll->bonePose(2).position);
    // Thigh and calf origins lie at y = 0.95 and 0.5, so a joint that holds keeps them 0.45 apart,
    // however the leg has turned.
    EXPECT_NEAR(thigh, 0.45f, 0.05f);
}

// A walking character carries its pinned muscles along instead of dragging them behind.
TEST_F(RagdollTest, PinnedMusclesKeepUpWithATargetWalkingAtRunningSpeed) {
    auto ragdoll = make(RagdollMode::Active);
    for (std::size_t i = 0; i < ragdoll->muscleCount(); ++i) ragdoll->setPinWeight(i, 0.8f);
    const std::vector<Pose> rest = restPose();
    std::vector<Pose> target = rest;
    constexpr float kSpeed = 5.25f;
    const float frame = 1.0f / 60.0f;
    float walked = 0.0f;
    float stepDebt = 0.0f;
    for (int f = 0; f < 120; ++f) {  // frames at 60 Hz, physics at its own rate
        walked += kSpeed * frame;
        for (std::size_t i = 0; i < target.size(); ++i)
            target[i] = Pose{{walked, 0, 0}, glm::quat(1, 0, 0, 0)} * rest[i];
        ASSERT_TRUE(ragdoll->setTargetPose(target));
        // Frame time is saved up and spent in whole physics steps, with the rest carried into the
        // next frame. One target may therefore serve several steps or none, as in a game loop.
        for (stepDebt += frame; stepDebt >= kStep; stepDebt -= kStep) {
            ragdoll->update(kStep);
            world.step(kStep);
        }
    }
    // After 120 frames the target has walked 5.25 * 2 = 10.5 units; the pelvis may trail it by no
    // more than 0.25.
    EXPECT_LT(glm::length(ragdoll->bonePose(0).position - target[0].position), 0.25f);
}

TEST_F(RagdollTest, WeightsAreClampedAndOutOfRangeMusclesIgnored) {
    auto ragdoll = make(RagdollMode::Kinematic);
    ragdoll->setPinWeight(0, 1.7f);
    ragdoll->setMuscleWeight(8, -3.0f);
    // With 15 muscles, index 15 is the first one past the end: the write is ignored, the weight
    // reads 0 and the body id is null.
    ragdoll->setPinWeight(15, 0.5f);
    EXPECT_EQ(ragdoll->pinWeight(0), 1.0f);
    EXPECT_EQ(ragdoll->muscleWeight(8), 0.0f);
    EXPECT_EQ(ragdoll->pinWeight(15), 0.0f);
    EXPECT_TRUE(ragdoll->muscleBody(15).isNull());
}

TEST_F(RagdollTest, KinematicModeFollowsTheTargetExactly) {
    auto ragdoll = make(RagdollMode::Kinematic);
    std::vector<Pose> target = restPose();
    const glm::quat turn = glm::angleAxis(0.7f, glm::vec3{0, 1, 0});
    for (Pose& p : target) p = Pose{{3, 0.5f, -2}, turn} * p;
    // Fourteen poses for fifteen bones: a target must cover the whole skeleton or it is refused.
    EXPECT_FALSE(ragdoll->setTargetPose(std::span(target).first(14)));
    ASSERT_TRUE(ragdoll->setTargetPose(target));
    run(*ragdoll, 0.2f);
    for (std::size_t i = 0; i < ragdoll->muscleCount(); ++i) {
        EXPECT_LT(glm::length(ragdoll->bonePose(i).position - target[i].position), 1e-4f) << i;
        EXPECT_EQ(world.bodyType(ragdoll->muscleBody(i)), BodyType::Kinematic);
    }
}

TEST_F(RagdollTest, DisabledModeTakesTheMusclesOutAndBackIn) {
    auto ragdoll = make(RagdollMode::Kinematic);
    // At y = 1.4 the ray meets the spine, whose bone reaches from 1.15 to 1.55.
    const auto hitsRagdoll = [&] { return world.raycast({0, 1.4f, 5}, {0, 0, -1}).has_value(); };
    run(*ragdoll, kStep);
    EXPECT_TRUE(hitsRagdoll());
    ragdoll->setMode(RagdollMode::Disabled);
    run(*ragdoll, kStep);
    EXPECT_FALSE(hitsRagdoll());
    ragdoll->setMode(RagdollMode::Active);
    // Checked without a step in between: setMode itself must put the colliders back.
    EXPECT_TRUE(hitsRagdoll());
    EXPECT_EQ(world.bodyType(ragdoll->muscleBody(0)), BodyType::Dynamic);
}

TEST_F(RagdollTest, MusclesCanBeSwitchedSingly) {
    auto ragdoll = make(RagdollMode::Kinematic);
    for (std::size_t i = 0; i < 15; ++i)
        world.setColliderEnabled(ragdoll->muscleCollider(i), false);
    run(*ragdoll, kStep);
    EXPECT_FALSE(world.raycast({0, 1.4f, 5}, {0, 0, -1}).has_value());
    // A collider that is switched off still exists and keeps the layer given in `def`.
    EXPECT_EQ(world.colliderLayer(ragdoll->muscleCollider(3)), 15);
}

TEST_F(RagdollTest, BadSkeletonsAreRefused) {
    RagdollDef noBones;
    EXPECT_EQ(Ragdoll::create(world, noBones, nullptr), nullptr);
    RagdollDef forwardParent = def;
    // Bone 3 comes before bone 9, but parents must stand earlier in the list than their children.
    forwardParent.bones[3].parent = 9;
    EXPECT_EQ(Ragdoll::create(world, forwardParent, nullptr), nullptr);
    RagdollDef meshBone = def;
    meshBone.bones[2].shape = MeshShape{};
    EXPECT_EQ(Ragdoll::create(world, meshBone, nullptr), nullptr);
}

// Bodies made outside the ragdoll, one per bone, each with the bone's capsule, all piled up at
// one point, as a scene layer makes them before it knows the skeleton's pose.
class BoundRagdollTest : public RagdollTest {
  protected:
    std::vector<BodyId> makeBodies() {
        std::vector<BodyId> bodies;
        for (const BoneDef& bone : def.bones) {
            const BodyId body = world.createBody(BodyDef{});
            ColliderDef collider;
            collider.shape = bone.shape;
            collider.body = body;
            world.createCollider(collider);
            bodies.push_back(body);
        }
        return bodies;
    }
};

TEST_F(BoundRagdollTest, BoundBodiesAreJoinedAtRestAndOutliveTheRagdoll) {
    const std::vector<BodyId> bodies = makeBodies();
    def.mode = RagdollMode::Active;
    auto ragdoll = Ragdoll::bind(world, def, bodies, nullptr);
    ASSERT_NE(ragdoll, nullptr);
    // No step has run yet, so binding itself must have moved the bodies from the pile to their
    // rest poses.
    EXPECT_LT(largestMiss(*ragdoll, restPose()), 1e-4f);
    EXPECT_EQ(world.bodyType(bodies[3]), BodyType::Dynamic);
    EXPECT_EQ(ragdoll->muscleCollider(3), world.bodyColliders(bodies[3]).front());
    run(*ragdoll, 1.0f);
    EXPECT_LT(largestMiss(*ragdoll, restPose()), 0.02f);

    // Bound bodies belong to whoever made them, so destroying the ragdoll must leave them in the
    // world.
    ragdoll.reset();
    EXPECT_TRUE(
        std::all_of(bodies.begin(), bodies.end(), [&](BodyId b) { return world.isValid(b); }));
}

TEST_F(BoundRagdollTest, GrownSkeletonIsRejoinedAtItsNewSize) {
    def.mode = RagdollMode::Active;
    auto ragdoll = Ragdoll::bind(world, def, makeBodies(), nullptr);
    ASSERT_NE(ragdoll, nullptr);
    std::vector<Pose> grown = restPose();
    for (Pose& p : grown) p.position *= 1.5f;
    ASSERT_TRUE(ragdoll->setTargetPose(grown));
    // Must follow setTargetPose, whose pose it takes as the new size. The thigh grows from 0.45 to
    // 0.675; joints still set for 0.45 would pull against the pins.
    ragdoll->rejoinAtTarget();
    run(*ragdoll, 1.0f);
    EXPECT_LT(largestMiss(*ragdoll, grown), 0.02f);
}

TEST_F(BoundRagdollTest, BindingRefusesBodiesThatDoNotFit) {
    std::vector<BodyId> bodies = makeBodies();
    EXPECT_EQ(Ragdoll::bind(world, def, std::span(bodies).first(14), nullptr), nullptr);
    std::vector<BodyId> shared = bodies;
    // Two bones on one body: each bone needs a body of its own.
    shared[4] = shared[3];
    EXPECT_EQ(Ragdoll::bind(world, def, shared, nullptr), nullptr);
    // Comes last, because it spoils `bodies` for further use; the list is full length again, but
    // its third id is no longer valid.
    world.destroyBody(bodies[2]);
    EXPECT_EQ(Ragdoll::bind(world, def, bodies, nullptr), nullptr);
}

}  // namespace
}  // namespace physics
