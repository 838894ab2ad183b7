// Setting a device up for physics: the component types and the system.
#include "engine/device.hpp"
#include "physics_scene/physics_system.hpp"
#include "physics_scene/ragdoll_controller.hpp"
#include "physics_scene/rigidbody.hpp"
#include "physics_scene/shape_colliders.hpp"

namespace physics {

// A repeated call returns the system already there and registers nothing twice. The types are
// registered before the system is added, so they are known by the time it is constructed.
PhysicsSystem& installPhysics(engine::Device& device) {
    if (PhysicsSystem* installed = device.findSystem<PhysicsSystem>()) return *installed;
    engine::Registry& registry = device.registry();
    SphereCollider::registerType(registry);
    BoxCollider::registerType(registry);
    CapsuleCollider::registerType(registry);
    MeshCollider::registerType(registry);
    Rigidbody::registerType(registry);
    RagdollController::registerType(registry);
    return device.addSystem<PhysicsSystem>(device);
}

// Installing here also registers the component types. The warning does not repeat on the next
// call, which finds the system just added.
PhysicsSystem& physicsOf(engine::Device& device) {
    if (PhysicsSystem* installed = device.findSystem<PhysicsSystem>()) return *installed;
    device.log().warn("Device '{}' had no physics installed: installing it now", device.name());
    return installPhysics(device);
}

}  // namespace physics
