/*
 * Builds the standard skeleton, with each bone placed relative to its parent and no rest rotation,
 * so the arms and legs hang straight down. The order of the push_back calls fixes the bone indices
 * that other code relies on.
 */
#include "anim/humanoid.hpp"

namespace anim {

namespace {

constexpr float kShoulderOut = 0.2f;
constexpr float kUpperArm = 0.28f;
constexpr float kForearm = 0.25f;
constexpr float kHipOut = 0.1f;
constexpr float kThigh = 0.45f;
constexpr float kShin = 0.45f;

Bone bone(const char* name, int parent, glm::vec3 position) {
    return Bone{name, parent, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
}

}  // namespace

Skeleton makeHumanoidSkeleton() {
    // Listed in HumanoidBone order; the side factor puts left limbs at -X.
    std::vector<Bone> bones;
    bones.reserve(kHumanoidBoneCount);
    bones.push_back(bone("hips", -1, {0.0f, 1.0f, 0.0f}));
    bones.push_back(bone("spine", kHips, {0.0f, 0.12f, 0.0f}));
    bones.push_back(bone("chest", kSpine, {0.0f, 0.18f, 0.0f}));
    bones.push_back(bone("head", kChest, {0.0f, 0.25f, 0.0f}));
    for (const float side : {-1.0f, 1.0f}) {
        const bool left = side < 0.0f;
        // The size before the push is the index the upper arm is about to get, so the forearm
        // lands on upper + 1. The left arm takes 4, 5 and 6, the right one 7, 8 and 9.
        const int upper = static_cast<int>(bones.size());
        bones.push_back(
            bone(left ? "upperArm.L" : "upperArm.R", kChest, {side * kShoulderOut, 0.15f, 0.0f}));
        bones.push_back(bone(left ? "forearm.L" : "forearm.R", upper, {0.0f, -kUpperArm, 0.0f}));
        bones.push_back(bone(left ? "hand.L" : "hand.R", upper + 1, {0.0f, -kForearm, 0.0f}));
    }
    for (const float side : {-1.0f, 1.0f}) {
        const bool left = side < 0.0f;
        const int thigh = static_cast<int>(bones.size());
        bones.push_back(bone(left ? "thigh.L" : "thigh.R", kHips, {side * kHipOut, -0.05f, 0.0f}));
        bones.push_back(bone(left ? "shin.L" : "shin.R", thigh, {0.0f, -kThigh, 0.0f}));
        // The foot rests at a height of 1.0 - 0.05 - 0.45 - 0.45 = 0.05.
        bones.push_back(bone(left ? "foot.L" : "foot.R", thigh + 1, {0.0f, -kShin, 0.0f}));
    }
    return Skeleton(std::move(bones));
}

}  // namespace anim
