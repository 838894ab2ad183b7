#pragma once

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "anim/pose.hpp"
#include "anim/skeleton.hpp"
#include "physics_scene/shape_colliders.hpp"

namespace physics {

// One muscle as the skeleton's proportions make it, sizes in the skeleton's units.
struct MuscleLayout {
    int bone = -1;
    int parent = -1;  // muscle index, -1 for the root
    std::string name;
    // The capsule in the bone's frame: from the bone's origin toward the next muscle down.
    glm::vec3 center{0.0f};
    float radius = 0.05f;
    float height = 0.1f;
    CapsuleDirection direction = CapsuleDirection::Y;
    float volume = 0.0f;
    // Turns the bone's frame into the joint's, whose X axis (the twist axis) runs along the bone.
    glm::quat jointRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// The muscles for the named bones, in that order (every bone in skeleton order when `names` is
// empty). Each muscle's parent is its nearest named ancestor. Empty, with `error` set, for an
// unknown or repeated name, or when the first muscle is not the ancestor of all the others or a
// muscle comes before its parent.
[[nodiscard]] std::vector<MuscleLayout> layoutMuscles(const anim::Skeleton& skeleton,
                                                      const anim::ModelPose& rest,
                                                      const std::vector<std::string>& names,
                                                      std::string& error);

}  // namespace physics
