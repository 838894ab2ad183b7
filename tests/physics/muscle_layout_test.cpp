/*
 * Checks how a list of bone names becomes a list of muscles with parents, capsules and joint
 * rotations. The fixture works out the humanoid's rest pose for each test, and `layout` hands it
 * to layoutMuscles together with the names. Accepted lists are judged by parent indices and
 * capsule measures; refused ones come back empty, with the reason in the fixture's `error` string.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/humanoid.hpp"
#include "muscle_layout.hpp"

namespace physics {
namespace {

class MuscleLayoutTest : public ::testing::Test {
  protected:
    MuscleLayoutTest() : skeleton(anim::makeHumanoidSkeleton()) {
        anim::Pose rest;
        rest.setToRest(skeleton);
        anim::computeModelPose(skeleton, rest, model);
    }
    std::vector<MuscleLayout> layout(const std::vector<std::string>& names) {
        return layoutMuscles(skeleton, model, names, error);
    }
    anim::Skeleton skeleton;
    anim::ModelPose model;
    std::string error;
};

TEST_F(MuscleLayoutTest, EveryBoneInSkeletonOrderByDefault) {
    const std::vector<MuscleLayout> muscles = layout({});
    ASSERT_EQ(muscles.size(), static_cast<std::size_t>(anim::kHumanoidBoneCount));
    for (std::size_t i = 0; i < muscles.size(); ++i) {
        EXPECT_EQ(muscles[i].bone, static_cast<int>(i));
        // With the whole skeleton laid out, muscle and bone indices coincide, so the skeleton's
        // parent index can be compared directly.
        EXPECT_EQ(muscles[i].parent, skeleton.bone(static_cast<int>(i)).parent);
        EXPECT_GT(muscles[i].volume, 0.0f);
    }
    // The thigh runs down to the knee, its capsule centred halfway.
    const MuscleLayout& thigh = muscles[anim::kThighL];
    EXPECT_EQ(thigh.direction, CapsuleDirection::Y);
    // The centre is measured from the hip end: half of 0.45 is 0.225, negative because the knee
    // lies below.
    EXPECT_NEAR(thigh.center.y, -0.225f, 1e-4f);
    EXPECT_NEAR(thigh.height, 0.45f, 1e-4f);
    // The twist axis runs along the bone.
    EXPECT_NEAR(glm::dot(thigh.jointRotation * glm::vec3(1, 0, 0), glm::vec3(0, -1, 0)), 1.0f,
                1e-4f);
}

TEST_F(MuscleLayoutTest, ANamedSubsetTakesItsParentsFromTheNearestNamedAncestor) {
    const std::vector<MuscleLayout> muscles =
        layout({"hips", "thigh.L", "shin.L", "foot.L", "thigh.R", "shin.R", "foot.R", "spine",
                "head", "upperArm.L", "forearm.L", "hand.L", "upperArm.R", "forearm.R", "hand.R"});
    ASSERT_EQ(muscles.size(), 15u) << error;
    // Muscle indices follow the list, so the eighth name is muscle 7.
    EXPECT_EQ(muscles[7].name, "spine");
    EXPECT_EQ(muscles[8].parent, 7);   // the head hangs on the spine: the chest is not named
    EXPECT_EQ(muscles[12].parent, 7);  // and so do the arms
    EXPECT_EQ(muscles[1].parent, 0);
    // The spine reaches past the unnamed chest up to the head.
    EXPECT_NEAR(muscles[7].height, 0.43f, 1e-4f);
}

struct BadList {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::vector<std::string> names;
    const char* complaint;
};

class BadMuscleLists : public MuscleLayoutTest, public ::testing::WithParamInterface<BadList> {};

TEST_P(BadMuscleLists, AreRefusedWithAReason) {
    EXPECT_TRUE(layout(GetParam().names).empty());
    // `complaint` is only a fragment of the message, so the wording around it may change.
    EXPECT_NE(error.find(GetParam().complaint), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, BadMuscleLists,
    ::testing::Values(BadList{"UnknownBone", {"hips", "tail"}, "no bone 'tail'"},
                      BadList{"Repeated", {"hips", "spine", "spine"}, "named twice"},
                      BadList{
                          "ChildBeforeParent", {"hips", "shin.L", "thigh.L"}, "before its parent"},
                      BadList{"RootNotFirst", {"spine", "hips"}, "first muscle"}),
    [](const ::testing::TestParamInfo<BadList>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace physics
