/*
 * Turns local bone rotations into model-space positions and rotations. A pose starts at rest or
 * from a blend; computeModelPose then sizes the output and walks the whole skeleton, while
 * refreshModelPose redoes just a range after a local change.
 */
#include "anim/pose.hpp"

#include <cassert>

#include <glm/gtc/matrix_transform.hpp>

namespace anim {

void Pose::setToRest(const Skeleton& skeleton) {
    rotations.resize(static_cast<size_t>(skeleton.boneCount()));
    for (int i = 0; i < skeleton.boneCount(); ++i) {
        rotations[static_cast<size_t>(i)] = skeleton.bone(i).restRotation;
    }
    rootOffset = glm::vec3(0.0f);
}

// Each element is read before it is written, so `out` may be the same object as `a` or `b`.
void blendPoses(const Pose& a, const Pose& b, float weight, Pose& out) {
    assert(a.rotations.size() == b.rotations.size());
    out.rotations.resize(a.rotations.size());
    for (size_t i = 0; i < a.rotations.size(); ++i) {
        out.rotations[i] = glm::slerp(a.rotations[i], b.rotations[i], weight);
    }
    out.rootOffset = glm::mix(a.rootOffset, b.rootOffset, weight);
}

glm::mat4 ModelPose::boneMatrix(int bone) const {
    const size_t i = static_cast<size_t>(bone);
    return glm::translate(glm::mat4(1.0f), positions[i]) * glm::mat4_cast(rotations[i]);
}

// Works in index order because a bone builds on its parent's finished result. Parents below
// `first` must already be up to date, and bones after `last` keep their old values even if they
// hang from the range.
void refreshModelPose(const Skeleton& skeleton, const Pose& pose, int first, int last,
                      ModelPose& out) {
    for (int i = first; i <= last; ++i) {
        const size_t at = static_cast<size_t>(i);
        const Bone& bone = skeleton.bone(i);
        if (bone.parent < 0) {
            out.positions[at] = bone.restPosition + pose.rootOffset;
            out.rotations[at] = pose.rotations[at];
            continue;
        }
        const size_t parent = static_cast<size_t>(bone.parent);
        out.positions[at] = out.positions[parent] + out.rotations[parent] * bone.restPosition;
        out.rotations[at] = out.rotations[parent] * pose.rotations[at];
    }
}

void computeModelPose(const Skeleton& skeleton, const Pose& pose, ModelPose& out) {
    const size_t count = static_cast<size_t>(skeleton.boneCount());
    assert(pose.rotations.size() == count);
    out.positions.resize(count);
    out.rotations.resize(count);
    refreshModelPose(skeleton, pose, 0, skeleton.boneCount() - 1, out);
}

}  // namespace anim
