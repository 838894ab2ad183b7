#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace physics {

// A rigid placement: rotation first, then translation. Used for world poses and for offsets of
// colliders and joint frames relative to their body.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    // The pose of something placed at `local` inside this pose.
    [[nodiscard]] Pose operator*(const Pose& local) const {
        return {position + rotation * local.position, rotation * local.rotation};
    }
    [[nodiscard]] Pose inverse() const {
        const glm::quat inv = glm::inverse(rotation);
        return {inv * -position, inv};
    }
    [[nodiscard]] glm::vec3 transformPoint(const glm::vec3& p) const {
        return position + rotation * p;
    }
};

}  // namespace physics
