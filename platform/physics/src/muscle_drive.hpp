#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

// The spring arithmetic that pulls ragdoll muscles toward their targets.
namespace physics::drive {

// The velocity after one step of a damped spring of rate `omega` closing on an `error` away
// target. Integrated implicitly, so it stays stable however stiff the spring or long the step.
[[nodiscard]] glm::vec3 springVelocity(const glm::vec3& velocity, const glm::vec3& error,
                                       float omega, float dampingRatio, float dt);

// The rotation vector (axis times angle, shortest way) that turns `current` into `target`.
[[nodiscard]] glm::vec3 rotationError(const glm::quat& target, const glm::quat& current);

}  // namespace physics::drive
