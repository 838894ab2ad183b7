#include "muscle_drive.hpp"

#include <cmath>

#include <glm/geometric.hpp>

namespace physics::drive {

glm::vec3 springVelocity(const glm::vec3& velocity, const glm::vec3& error, float omega,
                         float dampingRatio, float dt) {
    // Implicit Euler of x'' = omega^2 e - 2 zeta omega x', solved for the new velocity.
    const float stiffness = omega * omega;
    const float denominator = 1.0f + 2.0f * dampingRatio * omega * dt + stiffness * dt * dt;
    return (velocity + dt * stiffness * error) / denominator;
}

glm::vec3 rotationError(const glm::quat& target, const glm::quat& current) {
    glm::quat delta = target * glm::inverse(current);
    if (delta.w < 0.0f) delta = -delta;
    const glm::vec3 axis{delta.x, delta.y, delta.z};
    const float sinHalf = glm::length(axis);
    if (sinHalf < 1e-6f) return 2.0f * axis;  // small angles: the vector part is half the angle
    const float angle = 2.0f * std::atan2(sinHalf, delta.w);
    return axis * (angle / sinHalf);
}

}  // namespace physics::drive
