// Ray casts, sphere casts and overlaps, answered with components.
#include "physics_scene/collider.hpp"
#include "physics_scene/physics_system.hpp"

namespace physics {
namespace {

// Triggers are let through only for QueryTriggers::Collide; any other value leaves them out.
QueryFilter filterOf(LayerMask layers, QueryTriggers triggers) {
    return QueryFilter{layers, triggers == QueryTriggers::Collide};
}

}  // namespace

// Turns world hits into component hits in the same order. Hits whose id leads to no component are
// dropped, so the result can be shorter than the input.
std::vector<RaycastHit> PhysicsSystem::toHits(const std::vector<Hit>& hits) const {
    std::vector<RaycastHit> out;
    out.reserve(hits.size());
    for (const Hit& hit : hits) {
        Collider* collider = colliderOf(hit.collider);
        if (collider == nullptr) continue;  // a world collider no component stands for
        out.push_back(RaycastHit{collider, collider->attachedRigidbody(), &collider->gameObject(),
                                 hit.point, hit.normal, hit.distance});
    }
    return out;
}

// Casts for a single world hit and converts it through toHits, so it is filled in exactly like
// those of raycastAll.
std::optional<RaycastHit> PhysicsSystem::raycast(const glm::vec3& origin,
                                                 const glm::vec3& direction, float maxDistance,
                                                 LayerMask layers, QueryTriggers triggers) const {
    const std::optional<Hit> hit =
        world_.raycast(origin, direction, maxDistance, filterOf(layers, triggers));
    if (!hit) return std::nullopt;
    std::vector<RaycastHit> found = toHits({*hit});
    // The world hit something, but no component stands for it, which counts as no hit.
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::vector<RaycastHit> PhysicsSystem::raycastAll(const glm::vec3& origin,
                                                  const glm::vec3& direction, float maxDistance,
                                                  LayerMask layers, QueryTriggers triggers) const {
    // The order of the hits is the one the world returned; nothing is sorted here.
    return toHits(world_.raycastAll(origin, direction, maxDistance, filterOf(layers, triggers)));
}

// Takes no maximum distance, unlike the ray casts.
std::vector<RaycastHit> PhysicsSystem::sphereCastAll(const glm::vec3& origin, float radius,
                                                     const glm::vec3& direction, LayerMask layers,
                                                     QueryTriggers triggers) const {
    return toHits(world_.sphereCastAll(origin, radius, direction, filterOf(layers, triggers)));
}

// Gives the colliders alone, since an overlap has no point, normal or distance to report.
std::vector<Collider*> PhysicsSystem::overlapSphere(const glm::vec3& center, float radius,
                                                    LayerMask layers,
                                                    QueryTriggers triggers) const {
    std::vector<Collider*> found;
    for (ColliderId id : world_.overlapSphere(center, radius, filterOf(layers, triggers))) {
        // Ids that no longer lead to a component are skipped, so the list holds no null pointers.
        if (Collider* collider = colliderOf(id)) found.push_back(collider);
    }
    return found;
}

}  // namespace physics
