#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "anim/humanoid.hpp"
#include "anim/pose.hpp"
#include "anim/skeleton.hpp"

namespace anim {

enum class Hand { Left, Right };

// Where a hand should be, in model space, and how strongly: 0 leaves the animated arm alone,
// 1 puts the hand on the goal (as far as the arm reaches).
struct HandGoal {
    glm::vec3 position{0.0f};
    float weight = 0.0f;
};

// The arm of the named side ("upperArm.L", "forearm.L", "hand.L" and the ".R" bones), if the
// skeleton has it laid out as one consecutive chain.
std::optional<ArmChain> findArmChain(const Skeleton& skeleton, Hand hand);

// Bends `arm` of an already evaluated pose toward the goal: rewrites the local rotations of its
// upper arm and forearm in `pose` and the arm's bones in `model`. The hand keeps its local
// rotation. The arm's three bones must be consecutive in the skeleton.
void applyHandGoal(const Skeleton& skeleton, const ArmChain& arm, const HandGoal& goal, Pose& pose,
                   ModelPose& model);

}  // namespace anim
