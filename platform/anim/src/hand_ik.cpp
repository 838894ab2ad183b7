/*
 * Bends an arm so that its hand reaches for a goal, on top of the pose already there. findArmChain
 * looks up the three arm bones and checks their layout; applyHandGoal solves the joints in model
 * space, turns the result into local rotations, blends those into the pose and recomputes the
 * arm's model pose. The model pose must already match the pose on entry, because the solver takes
 * its joints from it.
 */
#include "anim/hand_ik.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "anim/two_bone_ik.hpp"

namespace anim {

namespace {

// Elbows fold backward and down when the animation leaves the arm straight.
constexpr glm::vec3 kElbowHint{0.0f, -0.5f, -1.0f};

}  // namespace

std::optional<ArmChain> findArmChain(const Skeleton& skeleton, Hand hand) {
    const bool left = hand == Hand::Left;
    const ArmChain arm{skeleton.findBone(left ? "upperArm.L" : "upperArm.R"),
                       skeleton.findBone(left ? "forearm.L" : "forearm.R"),
                       skeleton.findBone(left ? "hand.L" : "hand.R")};
    // A missing bone has index -1, so only the upper arm needs its own test: -1 can never follow a
    // valid index. Neighbouring indices let applyHandGoal refresh the arm as one range.
    if (arm.upper < 0 || arm.lower != arm.upper + 1 || arm.hand != arm.lower + 1) {
        return std::nullopt;
    }
    if (skeleton.bone(arm.lower).parent != arm.upper ||
        skeleton.bone(arm.hand).parent != arm.lower) {
        return std::nullopt;
    }
    return arm;
}

void applyHandGoal(const Skeleton& skeleton, const ArmChain& arm, const HandGoal& goal, Pose& pose,
                   ModelPose& model) {
    assert(arm.lower == arm.upper + 1 && arm.hand == arm.lower + 1);
    const float weight = std::isfinite(goal.weight) ? std::clamp(goal.weight, 0.0f, 1.0f) : 0.0f;
    // The sum tests three coordinates at once, since one NaN or infinity makes it non-finite.
    if (weight <= 0.0f || !std::isfinite(goal.position.x + goal.position.y + goal.position.z)) {
        return;
    }
    const auto at = [](int bone) { return static_cast<size_t>(bone); };
    const TwoBoneChain chain{model.positions[at(arm.upper)], model.positions[at(arm.lower)],
                             model.positions[at(arm.hand)], model.rotations[at(arm.upper)],
                             model.rotations[at(arm.lower)]};
    const TwoBoneSolution solved = solveTwoBoneIk(chain, goal.position, kElbowHint);

    const int shoulderParent = skeleton.bone(arm.upper).parent;
    const glm::quat parentRotation =
        shoulderParent >= 0 ? model.rotations[at(shoulderParent)] : glm::quat(1, 0, 0, 0);
    const glm::quat upperLocal = glm::inverse(parentRotation) * solved.rootRotation;
    // The forearm hangs from the upper arm as just solved, so that rotation is removed, not the
    // one still in the model.
    const glm::quat lowerLocal = glm::inverse(solved.rootRotation) * solved.midRotation;
    pose.rotations[at(arm.upper)] = glm::slerp(pose.rotations[at(arm.upper)], upperLocal, weight);
    pose.rotations[at(arm.lower)] = glm::slerp(pose.rotations[at(arm.lower)], lowerLocal, weight);
    refreshModelPose(skeleton, pose, arm.upper, arm.hand, model);
}

}  // namespace anim
