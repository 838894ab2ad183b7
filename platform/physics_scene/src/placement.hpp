#pragma once

#include <glm/vec3.hpp>

#include "engine/transform.hpp"
#include "physics/pose.hpp"

// Where components sit in the world, in the physics layer's terms.
namespace physics::placement {

// The transform's world position and rotation; scale is left to the shapes.
[[nodiscard]] inline Pose objectPose(const engine::Transform& transform) {
    return {transform.position(), transform.rotation()};
}

// The frame a collider's shape sits in: the object's pose, moved by the scaled centre and
// turned onto the shape's axis.
[[nodiscard]] inline Pose shapeFrame(const Pose& object, const glm::vec3& scale,
                                     const glm::vec3& center, const glm::quat& axis) {
    return {object.position + object.rotation * (scale * center), object.rotation * axis};
}

[[nodiscard]] inline bool samePose(const Pose& a, const Pose& b) {
    return a.position == b.position && a.rotation == b.rotation;
}

}  // namespace physics::placement
