#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "anim/skeleton.hpp"

namespace anim {

// A skeleton pose in bone-local terms: one local rotation per bone, and an offset of the root
// from its rest position (the bob of a walk, the crouch of a get-up). Bone lengths never change.
struct Pose {
    std::vector<glm::quat> rotations;
    glm::vec3 rootOffset{0.0f};

    void setToRest(const Skeleton& skeleton);
};

// `out` = a blended toward b by `weight` (0 keeps a, 1 gives b); `out` may be `a` itself.
// The poses must have the same bone count.
void blendPoses(const Pose& a, const Pose& b, float weight, Pose& out);

// The same pose in model space: each bone's position and rotation relative to the animated
// object's own transform.
struct ModelPose {
    std::vector<glm::vec3> positions;
    std::vector<glm::quat> rotations;

    glm::mat4 boneMatrix(int bone) const;
};

void computeModelPose(const Skeleton& skeleton, const Pose& pose, ModelPose& out);

// Recomputes bones first..last (a chain whose parents lie before `first` or inside it) after
// their local rotations changed, leaving the rest of `out` as it is.
void refreshModelPose(const Skeleton& skeleton, const Pose& pose, int first, int last,
                      ModelPose& out);

}  // namespace anim
