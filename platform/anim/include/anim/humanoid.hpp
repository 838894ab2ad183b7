#pragma once

#include "anim/skeleton.hpp"

// The fighter's skeleton, also worn (smaller) by minions.
namespace anim {

// Bone indices of the humanoid skeleton, in hierarchy order.
enum HumanoidBone : int {
    kHips,
    kSpine,
    kChest,
    kHead,
    kUpperArmL,
    kForearmL,
    kHandL,
    kUpperArmR,
    kForearmR,
    kHandR,
    kThighL,
    kShinL,
    kFootL,
    kThighR,
    kShinR,
    kFootR,
    kHumanoidBoneCount
};

// Hips one unit above the ground, arms hanging at the sides, standing height about 1.65.
Skeleton makeHumanoidSkeleton();

// The three bones of one arm, shoulder to hand.
struct ArmChain {
    int upper;
    int lower;
    int hand;
};
constexpr ArmChain kLeftArm{kUpperArmL, kForearmL, kHandL};
constexpr ArmChain kRightArm{kUpperArmR, kForearmR, kHandR};

}  // namespace anim
