// The physics and navigation layers are not part of every device yet; until their scene
// components are installed these calls have nothing to act on and keep quiet.
#include "fighters/body_parts.hpp"

#include "engine/game_object.hpp"

namespace body_parts {

void setRagdollMode(engine::GameObject& /*ragdoll*/, physics::RagdollMode /*mode*/) {}

void setMuscleCollidersEnabled(engine::GameObject& /*ragdoll*/, std::size_t /*count*/,
                               bool /*enabled*/) {}

void setKinematic(engine::GameObject& /*object*/, bool /*kinematic*/) {}

void setVelocity(engine::GameObject& /*object*/, const glm::vec3& /*velocity*/) {}

glm::vec3 velocity(const engine::GameObject& /*object*/) {
    return glm::vec3(0.0f);
}

bool sphereTouchesSolid(engine::Device& /*device*/, const glm::vec3& /*center*/, float /*radius*/,
                        std::uint32_t /*layerMask*/) {
    return false;
}

float verticalGravity(engine::Device& /*device*/) {
    return -9.81f;
}

bool hasDynamicBody(const engine::GameObject& /*object*/) {
    return false;
}

void setCollidersEnabled(engine::GameObject& /*object*/, bool /*enabled*/) {}

void separateLayer(engine::GameObject& /*anyObject*/, int /*layer*/) {}

bool hasAgent(const engine::GameObject& /*object*/) {
    return false;
}

void setAgentEnabled(engine::GameObject& /*object*/, bool /*enabled*/) {}

void setAgentStopped(engine::GameObject& /*object*/, bool /*stopped*/) {}

void setAgentSpeed(engine::GameObject& /*object*/, float /*speed*/) {}

void setAgentDestination(engine::GameObject& /*object*/, const glm::vec3& /*destination*/) {}

bool agentOnNavMesh(const engine::GameObject& /*object*/) {
    return true;
}

}  // namespace body_parts
