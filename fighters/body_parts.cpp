/*
 * Free functions that look up an engine component on the object they are given and forward a call
 * to it; nothing is cached, so each call works with the components present at that moment. Ragdoll
 * calls go through ragdollOn, which searches the children too, while body, collider and agent
 * calls look on the object alone. Device-wide queries go through physicsOf. Setters skip a missing
 * component silently; queries answer with a fixed fallback instead, so a caller cannot tell from
 * the value alone that the component is absent.
 */
#include "fighters/body_parts.hpp"

#include <algorithm>

#include "engine/device.hpp"
#include "nav/nav_mesh_agent.hpp"
#include "physics_scene/collider.hpp"
#include "physics_scene/physics_system.hpp"
#include "physics_scene/ragdoll_controller.hpp"
#include "physics_scene/rigidbody.hpp"

namespace body_parts {

namespace {
// Null when no controller is found, so each caller tests the result before using it.
physics::RagdollController* ragdollOn(engine::GameObject& object) {
    return object.getComponentInChildren<physics::RagdollController>(true);
}

// The device's physics layer, when it was installed (a device may run without one).
physics::PhysicsSystem* physicsOf(engine::Device& device) {
    return device.findSystem<physics::PhysicsSystem>();
}
}  // namespace

void setRagdollMode(engine::GameObject& ragdoll, physics::RagdollMode mode) {
    if (auto* controller = ragdollOn(ragdoll)) controller->setMode(mode);
}

// Pin and muscle weight get the same value, so they cannot be set apart through this call. Valid
// indices run from 0 to muscleCount() - 1: with 15 muscles, 14 is accepted and 15 is ignored.
void setMuscleWeights(engine::GameObject& ragdoll, std::size_t muscle, float weight) {
    auto* controller = ragdollOn(ragdoll);
    if (!controller || muscle >= controller->muscleCount()) return;
    controller->setPinWeight(muscle, weight);
    controller->setMuscleWeight(muscle, weight);
}

void setMuscleCollidersEnabled(engine::GameObject& ragdoll, std::size_t count, bool enabled) {
    auto* controller = ragdollOn(ragdoll);
    if (!controller) return;
    // Clamped so that the loop stays inside the ragdoll: a count of 15 on a ragdoll of 11 muscles
    // touches 11. Which body parts these are depends on the controller's muscle order. A muscle
    // without a collider is skipped.
    const std::size_t n = std::min(count, controller->muscleCount());
    for (std::size_t i = 0; i < n; ++i)
        if (physics::Collider* collider = controller->muscle(i).collider)
            collider->setEnabled(enabled);
}

void setKinematic(engine::GameObject& object, bool kinematic) {
    if (auto* body = object.getComponent<physics::Rigidbody>()) body->setIsKinematic(kinematic);
}

void setVelocity(engine::GameObject& object, const glm::vec3& velocity) {
    if (auto* body = object.getComponent<physics::Rigidbody>()) body->setVelocity(velocity);
}

glm::vec3 velocity(const engine::GameObject& object) {
    const auto* body = object.getComponent<physics::Rigidbody>();
    return body ? body->velocity() : glm::vec3(0.0f);
}

// A body that is disabled, or whose object is inactive, counts as not dynamic even when its
// kinematic flag is clear.
bool hasDynamicBody(const engine::GameObject& object) {
    const auto* body = object.getComponent<physics::Rigidbody>();
    return body && !body->isKinematic() && body->isActiveAndEnabled();
}

bool sphereTouchesSolid(engine::Device& device, const glm::vec3& center, float radius,
                        std::uint32_t layerMask) {
    // Without physics the && below stops at the null pointer and the answer is false, the opposite
    // of solidGroundBelow's fallback. No layer is left out here, so the caller's mask must omit
    // the asking object's own layers if its parts are not to count.
    physics::PhysicsSystem* physics = physicsOf(device);
    return physics &&
           !physics->overlapSphere(center, radius, layerMask, physics::QueryTriggers::Ignore)
                .empty();
}

bool solidGroundBelow(engine::Device& device, const glm::vec3& origin, float distance,
                      int ownLayer) {
    physics::PhysicsSystem* physics = physicsOf(device);
    if (!physics) return true;
    // Every layer bit but the fighter's own; with that bit left in, the ray could stop at one of
    // the fighter's own parts and report it as ground.
    const physics::LayerMask others = physics::kAllLayers & ~physics::layerBit(ownLayer);
    return physics
        ->raycast(origin, glm::vec3(0.0f, -1.0f, 0.0f), distance, others,
                  physics::QueryTriggers::Ignore)
        .has_value();
}

// The value is signed: negative pulls down, so a caller that needs a magnitude has to negate it.
float verticalGravity(engine::Device& device) {
    physics::PhysicsSystem* physics = physicsOf(device);
    return physics ? physics->world().gravity().y : -9.81f;
}

void setCollidersEnabled(engine::GameObject& object, bool enabled) {
    for (physics::Collider* collider : object.getComponents<physics::Collider>())
        collider->setEnabled(enabled);
}

void setLayersCollide(engine::Device& device, int a, int b, bool collide) {
    if (physics::PhysicsSystem* physics = physicsOf(device))
        physics->setLayerCollision(a, b, collide);
}

void isolateLayer(engine::Device& device, int layer) {
    // The loop also reaches other == layer, so two colliders on this layer ignore each other as
    // well. A later setLayersCollide on one of these pairs opens it again, so isolate first and
    // make exceptions afterwards.
    if (physics::PhysicsSystem* physics = physicsOf(device))
        for (int other = 0; other < physics::kLayerCount; ++other)
            physics->setLayerCollision(layer, other, false);
}

bool hasAgent(const engine::GameObject& object) {
    return object.getComponent<nav::NavMeshAgent>() != nullptr;
}

void setAgentEnabled(engine::GameObject& object, bool enabled) {
    if (auto* agent = object.getComponent<nav::NavMeshAgent>()) agent->setEnabled(enabled);
}

void setAgentStopped(engine::GameObject& object, bool stopped) {
    if (auto* agent = object.getComponent<nav::NavMeshAgent>()) agent->setStopped(stopped);
}

void setAgentSpeed(engine::GameObject& object, float speed) {
    if (auto* agent = object.getComponent<nav::NavMeshAgent>()) agent->setSpeed(speed);
}

void setAgentDestination(engine::GameObject& object, const glm::vec3& destination) {
    if (auto* agent = object.getComponent<nav::NavMeshAgent>()) agent->setDestination(destination);
}

// Check hasAgent as well when true must mean that an agent really stands on the mesh.
bool agentOnNavMesh(const engine::GameObject& object) {
    const auto* agent = object.getComponent<nav::NavMeshAgent>();
    return !agent || agent->isOnNavMesh();
}

}  // namespace body_parts
