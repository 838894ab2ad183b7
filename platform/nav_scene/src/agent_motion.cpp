#include "agent_motion.hpp"

#include <glm/geometric.hpp>

#include "engine/math.hpp"

namespace nav {

glm::quat turnTowardMotion(const glm::quat& current, glm::vec3 velocity, float maxDegrees) {
    const glm::vec3 flat{velocity.x, 0.0f, velocity.z};
    if (glm::dot(flat, flat) < kTurningSpeed * kTurningSpeed) return current;
    const glm::quat heading = engine::math::lookRotation(glm::normalize(flat));
    return engine::math::rotateTowards(current, heading, maxDegrees);
}

bool movedByHand(glm::vec3 placed, glm::vec3 now) {
    // Positions are compared as the transform reads them back after the system's own write, so
    // anything above rounding noise is a move by someone else.
    constexpr float kNoise = 1e-4f;
    const glm::vec3 offset = now - placed;
    return glm::dot(offset, offset) > kNoise * kNoise;
}

}  // namespace nav
