/*
 * Runs RagdollController inside a scene and compares its muscles with the character they belong
 * to. Puppets come from plainPuppet, which lets the controller build muscles from the skeleton, or
 * from the templates "Puppet" and "BadMuscles", which bring their own setup. A test then changes
 * the mode, weights or transform, lets frames pass so that physics can act on it, and reads back
 * bone positions, ray hits or journal entries. The knock tests first let the puppet settle and
 * measure sway and recovery from there, not from the rest pose.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/animation_system.hpp"
#include "anim/animator.hpp"
#include "anim/humanoid.hpp"
#include "physics_scene/collider.hpp"
#include "physics_scene/physics_system.hpp"
#include "physics_scene/ragdoll_controller.hpp"
#include "physics_scene/rigidbody.hpp"
#include "physics_scene/shape_colliders.hpp"
#include "scene_fixture.hpp"

namespace physics {
namespace {

class RagdollControllerTest : public testing::SceneTest {
  protected:
    RagdollControllerTest() {
        anim::installAnimation(device);
        // A fighter's parts never touch each other.
        for (int layer = 15; layer <= 21; ++layer) physics.setLayerCollision(layer, layer, false);
        // Centred at y = -0.5 and 1 thick, so its top lies at y = 0, the height the puppets are
        // placed at.
        engine::GameObject& ground = object("ground", {0, -0.5f, 0});
        ground.addComponent<BoxCollider>().setSize({40, 1, 40});
    }

    // A puppet on the humanoid's rest pose, with no animator.
    RagdollController& plainPuppet(RagdollMode mode, const glm::vec3& at = {0, 0, 0}) {
        engine::GameObject& o = object("puppet", at);
        o.setLayer(16);
        o.setTag("Player");
        // The object stays off while the controller is added, so that layer, tag and mode are all
        // in place by the time setActive(true) starts it. Adding it to an active object would let
        // it start before its mode is set.
        o.setActive(false);
        auto& ragdoll = o.addComponent<RagdollController>();
        ragdoll.setMode(mode);
        o.setActive(true);
        return ragdoll;
    }

    // The rest pose of a bone on an object standing at `at`.
    glm::vec3 restPosition(int bone, const glm::vec3& at) {
        const anim::Skeleton skeleton = anim::makeHumanoidSkeleton();
        anim::Pose rest;
        rest.setToRest(skeleton);
        anim::ModelPose model;
        anim::computeModelPose(skeleton, rest, model);
        // Only an offset is added, so the result holds for an object that is neither turned nor
        // scaled.
        return at + model.positions[static_cast<std::size_t>(bone)];
    }

    // The loop runs over `expected`, not over the muscles, so a shorter list checks just the
    // leading ones; the idle test passes eight positions this way. An empty list gives 0.
    float largestMiss(const RagdollController& ragdoll, const std::vector<glm::vec3>& expected) {
        float worst = 0.0f;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            worst = std::max(worst, glm::length(ragdoll.musclePose(i).bone.position - expected[i]));
        }
        return worst;
    }

    // Copies the positions in muscle order, so index i here matches muscle i in largestMiss, and
    // later frames leave the snapshot unchanged.
    std::vector<glm::vec3> bonePositions(const RagdollController& ragdoll) {
        std::vector<glm::vec3> out;
        for (std::size_t i = 0; i < ragdoll.muscleCount(); ++i) {
            out.push_back(ragdoll.musclePose(i).bone.position);
        }
        return out;
    }

    // Looks from `from` towards -z for 10 units. It searches all hits for the tag, so another
    // collider in front can't hide the puppet; no hits at all gives false.
    bool rayHitsPuppet(const glm::vec3& from) {
        const auto hits = physics.raycastAll(from, {0, 0, -1}, 10.0f);
        return std::any_of(hits.begin(), hits.end(),
                           [](const RaycastHit& h) { return h.gameObject->compareTag("Player"); });
    }
};

TEST_F(RagdollControllerTest, MusclesAreMadeFromTheSkeletonInItsOrder) {
    RagdollController& ragdoll = plainPuppet(RagdollMode::Kinematic);
    ASSERT_EQ(ragdoll.muscleCount(), static_cast<std::size_t>(anim::kHumanoidBoneCount));
    const anim::Skeleton skeleton = anim::makeHumanoidSkeleton();
    for (std::size_t i = 0; i < ragdoll.muscleCount(); ++i) {
        const Muscle m = ragdoll.muscle(i);
        ASSERT_NE(m.object, nullptr);
        ASSERT_NE(m.rigidbody, nullptr);
        ASSERT_NE(m.collider, nullptr);
        EXPECT_EQ(m.object->name(), skeleton.bone(static_cast<int>(i)).name);
        // Muscle objects hang directly under the controller's object, not under their parent
        // muscle; the bone hierarchy is kept in `m.parent` alone.
        EXPECT_EQ(m.object->transform().parent(), &ragdoll.transform());
        EXPECT_EQ(m.object->layer(), 16);
        EXPECT_TRUE(m.object->compareTag("Player"));
        EXPECT_EQ(m.collider->attachedRigidbody(), m.rigidbody);
        EXPECT_TRUE(m.rigidbody->isKinematic());
        EXPECT_EQ(m.parent, skeleton.bone(static_cast<int>(i)).parent);
    }
    EXPECT_EQ(ragdoll.muscleIndex("spine"), anim::kSpine);
    EXPECT_EQ(ragdoll.muscleIndex("tail"), -1);
    // An index past the end gives a Muscle with null pointers, which a caller can test for, just
    // as -1 above marks an unknown name.
    EXPECT_EQ(ragdoll.muscle(99).object, nullptr);
}

TEST_F(RagdollControllerTest, KinematicMusclesFollowTheCharacterExactly) {
    RagdollController& ragdoll = plainPuppet(RagdollMode::Kinematic);
    // Moved after the puppet was made, so the muscles have to follow the transform; poses left
    // over from creation would miss by more than 3 units.
    ragdoll.transform().setPosition({3, 0, -2});
    frames();
    for (int bone : {anim::kHips, anim::kHead, anim::kHandR, anim::kFootL}) {
        const glm::vec3 expected = restPosition(bone, {3, 0, -2});
        EXPECT_LT(glm::length(ragdoll.musclePose(static_cast<std::size_t>(bone)).bone.position -
                              expected),
                  1e-4f)
            << bone;
        // The muscle objects carry the pose too, for anything parented to them.
        const engine::GameObject* muscle = ragdoll.muscle(static_cast<std::size_t>(bone)).object;
        EXPECT_LT(glm::length(muscle->transform().position() - expected), 1e-4f);
    }
}

TEST_F(RagdollControllerTest, KinematicMusclesTrackTheAnimatedPose) {
    engine::GameObject& o = object("fighter", {0, 0, 0});
    o.setActive(false);
    auto& animator = o.addComponent<anim::Animator>();
    animator.controller = "puppet";
    auto& ragdoll = o.addComponent<RagdollController>();
    o.setActive(true);
    ASSERT_TRUE(animator.isBound());
    animator.setBool("attack", true);
    // Lets the attack run for ten frames first, so that the comparison is made against an animated
    // pose and not the rest pose.
    frames(10);
    for (int i = 0; i < 10; ++i) {
        // The physics step at the start of a frame takes the pose the last frame animated.
        const glm::vec3 hand = animator.boneWorldPosition(anim::kHandR);
        frames();
        EXPECT_LT(glm::length(ragdoll.musclePose(anim::kHandR).bone.position - hand), 1e-4f);
    }
}

TEST_F(RagdollControllerTest, TheTemplateBringsItsOwnMuscleObjects) {
    engine::GameObject* puppet = device.instantiate("Puppet", {0, 0, 0});
    ASSERT_NE(puppet, nullptr);
    auto* ragdoll = puppet->getComponentInChildren<RagdollController>();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_EQ(ragdoll->muscleCount(), 15u);
    EXPECT_EQ(ragdoll->mode(), RagdollMode::Active);
    const Muscle spine = ragdoll->muscle(static_cast<std::size_t>(ragdoll->muscleIndex("spine")));
    // A box shows that the template's own collider is in use, since a spine built from the
    // skeleton gets a capsule.
    EXPECT_NE(dynamic_cast<BoxCollider*>(spine.collider), nullptr);
    EXPECT_EQ(spine.rigidbody->mass(), 12.0f);
    EXPECT_FALSE(spine.rigidbody->isKinematic());
    EXPECT_EQ(ragdoll->pinWeight(3), 0.8f);
    EXPECT_EQ(ragdoll->muscleWeight(3), 1.0f);
    // A trigger on a child of a muscle object moves with that muscle.
    const Muscle hand = ragdoll->muscle(static_cast<std::size_t>(ragdoll->muscleIndex("hand.R")));
    // The fist has no muscle of its own. Its collider must resolve to the hand's rigidbody through
    // the parent object.
    auto* fist = hand.object->transform().find("Fist")->gameObject().getComponent<Collider>();
    ASSERT_NE(fist, nullptr);
    EXPECT_EQ(fist->attachedRigidbody(), hand.rigidbody);
}

TEST_F(RagdollControllerTest, AnActiveFighterSwaysFromASpineImpulseAndRecovers) {
    engine::GameObject* puppet = device.instantiate("Puppet", {0, 0, 0});
    ASSERT_NE(puppet, nullptr);
    auto* ragdoll = puppet->getComponentInChildren<RagdollController>();
    ASSERT_NE(ragdoll, nullptr);
    // The template pins some muscles more loosely, muscle 3 at 0.8 for one, so full pinning has to
    // be set here.
    ragdoll->setPinWeightAll(1.0f);
    frames(50);
    const std::vector<glm::vec3> settled = bonePositions(*ragdoll);

    // The hit impulse of a punch.
    const auto spine = static_cast<std::size_t>(ragdoll->muscleIndex("spine"));
    ragdoll->muscle(spine).rigidbody->setVelocity({25, 0, 0});
    float sway = 0.0f;
    // The peak is taken over 15 single frames, because the pins are already pulling the spine back
    // and a look at the end alone could miss it.
    for (int i = 0; i < 15; ++i) {
        frames();
        sway = std::max(sway, largestMiss(*ragdoll, settled));
    }
    // Both bounds are needed: a puppet too stiff to move at all would pass the recovery check
    // below on its own.
    EXPECT_GT(sway, 0.15f);
    frames(100);
    EXPECT_LT(largestMiss(*ragdoll, settled), 0.03f);
}

TEST_F(RagdollControllerTest, AnIdleFighterWithLooseLimbsRecoversItsCore) {
    engine::GameObject* puppet = device.instantiate("Puppet", {0, 0, 0});
    auto* ragdoll = puppet->getComponentInChildren<RagdollController>();
    ASSERT_NE(ragdoll, nullptr);
    // Idle: hips and spine at 0.7, the upper body at 0.1, firm legs.
    ragdoll->setPinWeightAll(1.0f);
    // Muscle 0 is the hips and 7 the spine. Muscles 1 to 6 are left out of both loops and so keep
    // the pin weight of 1 set above.
    for (std::size_t i : {0u, 7u}) {
        ragdoll->setPinWeight(i, 0.7f);
        ragdoll->setMuscleWeight(i, 0.7f);
    }
    for (std::size_t i = 8; i < 15; ++i) {
        ragdoll->setPinWeight(i, 0.1f);
        ragdoll->setMuscleWeight(i, 0.1f);
    }
    frames(200);  // loose arms take a while to come to hang
    const std::vector<glm::vec3> settled = bonePositions(*ragdoll);
    // The first eight entries, muscles 0 to 7, leave out the loose upper body, whose swinging
    // would otherwise drown the result.
    const std::vector<glm::vec3> core(settled.begin(), settled.begin() + 8);
    ragdoll->muscle(7).rigidbody->setVelocity({25, 0, 0});
    float sway = 0.0f;
    for (int i = 0; i < 15; ++i) {
        frames();
        sway = std::max(sway, largestMiss(*ragdoll, core));
    }
    EXPECT_GT(sway, 0.15f);
    frames(150);
    // Hips and spine are back; a foot may have shuffled a little on the ground, and loose arms
    // may still swing.
    const auto miss = [&](std::size_t m) {
        return glm::length(ragdoll->musclePose(m).bone.position - settled[m]);
    };
    EXPECT_LT(miss(0), 0.03f);
    EXPECT_LT(miss(7), 0.04f);
    // Takes in the legs and feet as well, hence a wider bound than the 0.03 and 0.04 for hips and
    // spine.
    EXPECT_LT(largestMiss(*ragdoll, core), 0.1f);
}

// The solver takes fewer passes while every simulated puppet stands on its pins, all of them
// again once one goes limp.
TEST_F(RagdollControllerTest, ALimpPuppetGetsTheSolversFullPasses) {
    RagdollController& standing = plainPuppet(RagdollMode::Active);
    RagdollController& other = plainPuppet(RagdollMode::Active, {3, 0, 0});
    frames();
    // Read after a frame has run, since the number of passes is chosen from the puppets' state as
    // physics runs.
    const int pinnedPasses = physics.world().solverIterations();
    // One weak pin on muscle 0 of one puppet is enough to bring back the full passes for the whole
    // world.
    other.setPinWeight(0, 0.2f);
    frames();
    EXPECT_LT(pinnedPasses, physics.world().solverIterations());
    // The pin weight is still 0.2, but a kinematic puppet isn't simulated and so no longer counts;
    // the passes must drop back to the pinned number.
    other.setMode(RagdollMode::Kinematic);
    frames();
    EXPECT_EQ(physics.world().solverIterations(), pinnedPasses);
    EXPECT_FALSE(standing.limp());
}

TEST_F(RagdollControllerTest, DisabledMusclesAreOutAndComeBackOnTheCharacter) {
    RagdollController& ragdoll = plainPuppet(RagdollMode::Active);
    frames(10);
    const glm::vec3 chest{0, 1.35f, 5};
    EXPECT_TRUE(rayHitsPuppet(chest));
    ragdoll.setMode(RagdollMode::Disabled);
    frames();
    EXPECT_FALSE(rayHitsPuppet(chest));

    // The character moves while its muscles are out. They must come back at x = 6, not where they
    // were taken out at x = 0.
    ragdoll.transform().setPosition({6, 0, 0});
    frames(5);
    ragdoll.setMode(RagdollMode::Active);
    frames();
    // The bound is 0.05 rather than the 1e-4 of the kinematic tests, because one simulated frame
    // has already acted on the muscles.
    EXPECT_LT(glm::length(ragdoll.musclePose(anim::kHips).bone.position -
                          restPosition(anim::kHips, {6, 0, 0})),
              0.05f);
    EXPECT_TRUE(rayHitsPuppet(chest + glm::vec3{6, 0, 0}));
}

TEST_F(RagdollControllerTest, TheFirstFifteenMuscleCollidersCanBeSwitchedOff) {
    RagdollController& ragdoll = plainPuppet(RagdollMode::Kinematic);
    frames();
    // Placed on the chest bone, so the ball overlaps the chest muscle from the start and a single
    // enter is journalled.
    ball("sensor", restPosition(anim::kChest, {0, 0, 0}), 0.2f);
    frames();
    EXPECT_EQ(journal.count("sensor enter chest"), 1);
    for (std::size_t i = 0; i < 15; ++i) ragdoll.muscle(i).collider->setEnabled(false);
    // No frame runs in between: switching the collider off must report the exit by itself, without
    // waiting for the next physics step.
    EXPECT_EQ(journal.count("sensor exit chest"), 1);
    frames();
    EXPECT_FALSE(rayHitsPuppet({0, 1.35f, 5}));
    for (std::size_t i = 0; i < 15; ++i) ragdoll.muscle(i).collider->setEnabled(true);
    frames();
    EXPECT_TRUE(rayHitsPuppet({0, 1.35f, 5}));
    EXPECT_TRUE(journal.consistent(false));
}

TEST_F(RagdollControllerTest, WeightsAreClampedPerMuscleAndForAll) {
    RagdollController& ragdoll = plainPuppet(RagdollMode::Active);
    ragdoll.setPinWeight(0, 1.7f);
    ragdoll.setMuscleWeight(8, -3.0f);
    // Muscle 99 doesn't exist: the write is dropped, and reading it back below gives 0 instead of
    // 0.5.
    ragdoll.setPinWeight(99, 0.5f);
    EXPECT_EQ(ragdoll.pinWeight(0), 1.0f);
    EXPECT_EQ(ragdoll.muscleWeight(8), 0.0f);
    EXPECT_EQ(ragdoll.pinWeight(99), 0.0f);
    ragdoll.setPinWeightAll(0.65f);
    ragdoll.setMuscleWeightAll(0.65f);
    for (std::size_t i = 0; i < ragdoll.muscleCount(); ++i) {
        EXPECT_EQ(ragdoll.pinWeight(i), 0.65f);
        EXPECT_EQ(ragdoll.muscleWeight(i), 0.65f);
    }
}

TEST_F(RagdollControllerTest, AGrownCharacterGetsAGrownPuppet) {
    RagdollController& ragdoll = plainPuppet(RagdollMode::Active);
    frames(10);
    // Scaled after ten frames of simulation, so muscles and joints that already exist have to be
    // resized.
    ragdoll.transform().setLocalScale(glm::vec3{1.5f});
    frames(50);
    const auto at = [&](int bone) {
        return ragdoll.musclePose(static_cast<std::size_t>(bone)).bone.position;
    };
    // Head and hips are 0.55 apart at rest, so 1.5 * 0.55 = 0.825 is expected. Joints left at the
    // old size would hold them near 0.55.
    EXPECT_NEAR(glm::length(at(anim::kHead) - at(anim::kHips)), 1.5f * 0.55f, 0.03f);
    const auto* spine = dynamic_cast<const CapsuleCollider*>(ragdoll.muscle(anim::kSpine).collider);
    ASSERT_NE(spine, nullptr);
    // The collider's centre stays in unscaled units, so the factor applies to the whole sum: the
    // spine bone's height of 1.12 becomes 1.68, plus 1.5 times the centre's y.
    EXPECT_NEAR(physics.world().colliderWorldPose(spine->id()).position.y,
                1.5f * (1.12f + spine->center().y), 0.03f);
}

TEST_F(RagdollControllerTest, AnUnknownBoneLeavesThePuppetEmptyWithALogLine) {
    engine::GameObject* broken = device.instantiate("BadMuscles", {0, 0, 0});
    ASSERT_NE(broken, nullptr);
    auto* ragdoll = broken->getComponent<RagdollController>();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_TRUE(logged("the skeleton has no bone 'tail'"));
    EXPECT_EQ(ragdoll->muscleCount(), 0u);
    // With no muscles, setting the mode and weights must do nothing, a pose reads as the origin,
    // and frames must still run.
    ragdoll->setMode(RagdollMode::Active);
    ragdoll->setPinWeightAll(0.5f);
    EXPECT_EQ(ragdoll->musclePose(0).bone.position, glm::vec3(0.0f));
    frames(3);
}

}  // namespace
}  // namespace physics
