#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace nav {

// Below this horizontal speed an agent is standing: its heading is left alone, so a halted
// agent does not spin on the last jitter of its velocity.
inline constexpr float kTurningSpeed = 0.1f;

// The rotation of an object turning toward its horizontal motion by at most `maxDegrees`;
// `current` while it stands.
glm::quat turnTowardMotion(const glm::quat& current, glm::vec3 velocity, float maxDegrees);

// Whether an object stands elsewhere than where the navigation system last put it.
bool movedByHand(glm::vec3 placed, glm::vec3 now);

}  // namespace nav
