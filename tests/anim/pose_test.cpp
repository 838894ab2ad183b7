/*
 * Tests the path from keyframes to a finished pose: the humanoid skeleton, clip sampling, the
 * humanoid clips and the blend between two states. Sampling a clip at a phase from 0 to 1 fills a
 * Pose with rotations and a root offset, and computeModelPose turns that into joint positions. The
 * last test lets an AnimationPlayer do the sampling and blending, and compares its pose with clips
 * sampled directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "anim/animation_player.hpp"
#include "anim/clip_builder.hpp"
#include "anim/controller_loader.hpp"
#include "anim/humanoid.hpp"
#include "anim/humanoid_clips.hpp"

namespace anim {
namespace {

float angleBetween(const glm::quat& a, const glm::quat& b) {
    // The dot product of unit quaternions is the cosine of half the angle, hence the doubling: a
    // 90 degree turn gives 0.707, then 45, then 90. The absolute value treats q and -q as the same
    // rotation, and the cap at 1 keeps rounding from making acos return NaN.
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

TEST(HumanoidSkeleton, HasTheNamedBonesInHierarchyOrder) {
    const Skeleton skeleton = makeHumanoidSkeleton();
    ASSERT_EQ(skeleton.boneCount(), kHumanoidBoneCount);
    ASSERT_GE(skeleton.boneCount(), 15);
    const char* names[] = {"hips",   "spine",      "chest",     "head",   "upperArm.L", "forearm.L",
                           "hand.L", "upperArm.R", "forearm.R", "hand.R", "thigh.L",    "shin.L",
                           "foot.L", "thigh.R",    "shin.R",    "foot.R"};
    for (int i = 0; i < kHumanoidBoneCount; ++i) {
        EXPECT_EQ(skeleton.findBone(names[i]), i) << names[i];
        // With parents before their children, one forward pass can build the model pose. For the
        // hips at index 0 this also demands a negative parent.
        EXPECT_LT(skeleton.bone(i).parent, i);
    }
    EXPECT_EQ(skeleton.findBone("tail"), -1);
}

TEST(HumanoidSkeleton, RestPoseStandsOnTheGroundFacingForward) {
    const Skeleton skeleton = makeHumanoidSkeleton();
    Pose pose;
    pose.setToRest(skeleton);
    ModelPose model;
    computeModelPose(skeleton, pose, model);
    EXPECT_NEAR(model.positions[kFootL].y, 0.05f, 1e-5f);
    EXPECT_GT(model.positions[kHead].y, 1.5f);
    EXPECT_LT(model.positions[kHandL].x, 0.0f);  // left is -X, right +X
    EXPECT_GT(model.positions[kHandR].x, 0.0f);
}

TEST(Clip, SlerpsBetweenKeysAndHoldsOutsideThem) {
    const Skeleton skeleton = makeHumanoidSkeleton();
    // The later head key is added first, so the result must not depend on the order of the calls.
    const Clip clip = ClipBuilder("test")
                          .key(kHead, 0.8f, {90.0f, 0.0f, 0.0f})
                          .key(kHead, 0.2f, {0.0f, 0.0f, 0.0f})
                          .root(0.2f, {0.0f, 0.0f, 0.0f})
                          .root(0.8f, {0.0f, 1.0f, 0.0f})
                          .build();
    Pose pose;
    struct Case {
        float phase;
        float headDegrees;
        float rootY;
    };
    // Phase 0.5 lies halfway between the keys at 0.2 and 0.8, giving 45 degrees and 0.5. Phases 0
    // and 1 lie outside them and hold the nearest key.
    for (const Case c :
         {Case{0.0f, 0.0f, 0.0f}, Case{0.5f, 45.0f, 0.5f}, Case{1.0f, 90.0f, 1.0f}}) {
        clip.sample(skeleton, c.phase, pose);
        EXPECT_NEAR(angleBetween(pose.rotations[kHead], glm::quat(1, 0, 0, 0)), c.headDegrees,
                    1e-3f);
        EXPECT_NEAR(pose.rootOffset.y, c.rootY, 1e-6f);
        EXPECT_EQ(pose.rotations[kChest], glm::quat(1, 0, 0, 0));  // no track: rest
    }
}

class HumanoidClips : public ::testing::Test {
  protected:
    Skeleton skeleton = makeHumanoidSkeleton();
    ClipSet clips = makeHumanoidClips();
};

// A difference between phase 0 and phase 1 would show as a jump each time the clip repeats.
TEST_F(HumanoidClips, LoopingClipsEndWhereTheyStart) {
    for (const char* name : {"idle", "walk", "punch_right", "punch_left", "carry", "carried"}) {
        const int index = clips.find(name);
        ASSERT_GE(index, 0) << name;
        Pose start, end;
        clips.clip(index).sample(skeleton, 0.0f, start);
        clips.clip(index).sample(skeleton, 1.0f, end);
        for (int bone = 0; bone < skeleton.boneCount(); ++bone) {
            EXPECT_LT(angleBetween(start.rotations[static_cast<size_t>(bone)],
                                   end.rotations[static_cast<size_t>(bone)]),
                      0.1f)
                << name << " bone " << skeleton.bone(bone).name;
        }
        EXPECT_NEAR(glm::length(start.rootOffset - end.rootOffset), 0.0f, 1e-6f) << name;
    }
}

TEST_F(HumanoidClips, PunchesThrowTheNamedFistForwardAtMidClip) {
    struct Case {
        const char* clip;
        int hand;
        int shoulder;
    };
    const auto reachAt = [&](const Case& c, float phase) {
        Pose pose;
        ModelPose model;
        clips.clip(clips.find(c.clip)).sample(skeleton, phase, pose);
        computeModelPose(skeleton, pose, model);
        // Subtracting the shoulder measures the arm's own reach, so moving the whole body forward
        // adds nothing.
        return model.positions[static_cast<size_t>(c.hand)] -
               model.positions[static_cast<size_t>(c.shoulder)];
    };
    for (const Case c :
         {Case{"punch_right", kHandR, kUpperArmR}, Case{"punch_left", kHandL, kUpperArmL}}) {
        const glm::vec3 strike = reachAt(c, 0.5f);
        EXPECT_GT(strike.z, 0.4f) << c.clip;  // most of the 0.53 arm ahead of the shoulder
        // Comparing with the start of the clip rules out an arm that is simply held out in front.
        EXPECT_GT(strike.z, reachAt(c, 0.0f).z + 0.1f) << c.clip;
    }
}

TEST_F(HumanoidClips, CrossFadeBlendsTheLeavingAndTheEnteringPose) {
    ControllerLoad load = parseController(R"({"name": "fade", "default_state": "A",
      "parameters": [ { "name": "go", "type": "trigger" } ],
      "states": [ { "name": "A", "clip": "idle", "length": 1 },
                  { "name": "B", "clip": "carry", "length": 1, "loop": true } ],
      "any_state": [ { "to": "B", "duration": 0.5, "conditions": [ { "parameter": "go", "mode": "if" } ] } ]
    })",
                                          "fade.json", clips.names());
    ASSERT_TRUE(load) << load.error;
    AnimationPlayer player(load.controller, std::make_shared<const Skeleton>(skeleton),
                           std::make_shared<const ClipSet>(clips));
    Pose idle, carry;
    clips.clip(clips.find("idle")).sample(skeleton, 0.0f, idle);
    clips.clip(clips.find("carry")).sample(skeleton, 0.0f, carry);
    const float apart = angleBetween(idle.rotations[kUpperArmR], carry.rotations[kUpperArmR]);

    player.machine().setTrigger("go");
    // A step of zero takes the transition at weight 0, so the pose must still be the idle one.
    player.update(0.0f);
    EXPECT_LT(angleBetween(player.pose().rotations[kUpperArmR], idle.rotations[kUpperArmR]), 0.5f);
    // Half of the 0.5 s fade has passed, so the arm should be about midway; the 30 to 70 percent
    // band leaves room for the clips moving meanwhile.
    player.update(0.25f);
    const float fromIdle =
        angleBetween(player.pose().rotations[kUpperArmR], idle.rotations[kUpperArmR]);
    EXPECT_GT(fromIdle, apart * 0.3f);
    EXPECT_LT(fromIdle, apart * 0.7f);
    // The total of 0.55 s is past the fade, so only "carry" is left, at phase 0.55 of its 1 s
    // length.
    player.update(0.3f);
    Pose later;
    clips.clip(clips.find("carry")).sample(skeleton, 0.55f, later);
    EXPECT_LT(angleBetween(player.pose().rotations[kUpperArmR], later.rotations[kUpperArmR]), 0.1f);
}

}  // namespace
}  // namespace anim
