/*
 * Builds the colliders and bodies that the world tests share and fixes their common time step. The
 * builders fill in a definition and return the new ids without checking them, so a refused
 * definition reaches the caller as a null id.
 */
#pragma once

#include "physics/world.hpp"

// Short ways to put the usual test objects into a world.
namespace physics::testing {

// The step the world tests advance by.
inline constexpr float kStep = 0.02f;

// No body is set, so the collider stands alone and its pose places it directly in the world.
inline ColliderId addStatic(World& world, const Shape& shape, const glm::vec3& at, int layer = 0,
                            bool trigger = false) {
    ColliderDef def;
    def.shape = shape;
    def.pose.position = at;
    def.layer = layer;
    def.isTrigger = trigger;
    return world.createCollider(def);
}

struct BodyWithCollider {
    BodyId body;
    ColliderId collider;
};

// The position goes to the body, while the collider keeps its default local pose. Both get the
// same user data.
inline BodyWithCollider addBody(World& world, BodyType type, const Shape& shape,
                                const glm::vec3& at, int layer = 0, bool trigger = false,
                                std::uint64_t userData = 0) {
    BodyDef body;
    body.type = type;
    body.pose.position = at;
    body.userData = userData;
    const BodyId id = world.createBody(body);
    ColliderDef collider;
    collider.shape = shape;
    collider.body = id;
    collider.layer = layer;
    collider.isTrigger = trigger;
    collider.userData = userData;
    return {id, world.createCollider(collider)};
}

inline BodyWithCollider addKinematicTrigger(World& world, const glm::vec3& at, float radius,
                                            int layer = 0, std::uint64_t userData = 0) {
    return addBody(world, BodyType::Kinematic, SphereShape{radius}, at, layer, true, userData);
}

}  // namespace physics::testing
