#pragma once

#include <cstddef>
#include <cstdint>

#include <glm/glm.hpp>

#include "physics/ragdoll.hpp"

namespace engine {
class Device;
class GameObject;
}  // namespace engine

// What the fight asks of the physics and navigation layers, on the scene objects that carry
// their components: the ragdoll's mode and muscle colliders, rigid bodies, the hands'
// colliders and the walking agent. Every call is quiet when the object has no such component
// (a device without those layers, a template without the part), so the fight's own state
// stays the reference and the engine parts follow it.
namespace body_parts {

// The ragdoll controller on `ragdoll` or below it.
void setRagdollMode(engine::GameObject& ragdoll, physics::RagdollMode mode);
// Pin and muscle weight of one muscle (nothing for an index the ragdoll lacks).
void setMuscleWeights(engine::GameObject& ragdoll, std::size_t muscle, float weight);
// The colliders of the first `count` muscles (those the carrier's hand holds).
void setMuscleCollidersEnabled(engine::GameObject& ragdoll, std::size_t count, bool enabled);

// The rigid body on the object itself.
void setKinematic(engine::GameObject& object, bool kinematic);
void setVelocity(engine::GameObject& object, const glm::vec3& velocity);
glm::vec3 velocity(const engine::GameObject& object);
// True when the object has a rigid body that the simulation moves (not kinematic).
bool hasDynamicBody(const engine::GameObject& object);

// The colliders on the object itself.
void setCollidersEnabled(engine::GameObject& object, bool enabled);

// Whether a sphere touches a solid (non-trigger) collider on one of the layers of the mask.
bool sphereTouchesSolid(engine::Device& device, const glm::vec3& center, float radius,
                        std::uint32_t layerMask);
// Whether a solid collider lies within `distance` straight below `origin`, on a layer other
// than `ownLayer` (the asking fighter's own parts). A device without physics has no way to
// tell and answers true, so nothing is moved on its word.
bool solidGroundBelow(engine::Device& device, const glm::vec3& origin, float distance,
                      int ownLayer);
// The vertical gravity of the device's simulation (-9.81 without one).
float verticalGravity(engine::Device& device);

// Colliders on the layer touch nothing (queries still find them).
void isolateLayer(engine::Device& device, int layer);
// Whether bodies on layers a and b collide (a layer with itself too).
void setLayersCollide(engine::Device& device, int a, int b, bool collide);

// The navigation agent on the object itself. hasAgent is false without one; the others then
// do nothing (isOnNavMesh answers true: an object without an agent stands where it is put).
bool hasAgent(const engine::GameObject& object);
void setAgentEnabled(engine::GameObject& object, bool enabled);
void setAgentStopped(engine::GameObject& object, bool stopped);
void setAgentSpeed(engine::GameObject& object, float speed);
void setAgentDestination(engine::GameObject& object, const glm::vec3& destination);
bool agentOnNavMesh(const engine::GameObject& object);

}  // namespace body_parts
