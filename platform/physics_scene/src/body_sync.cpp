// Keeping world bodies and scene transforms in step: transforms lead kinematic bodies and
// colliders before a physics step, dynamic bodies lead their transforms after it.
#include "engine/game_object.hpp"
#include "physics_scene/collider.hpp"
#include "physics_scene/physics_system.hpp"
#include "physics_scene/rigidbody.hpp"
#include "placement.hpp"

namespace physics {

void PhysicsSystem::placeBodies() {
    for (Rigidbody* body : bodies_) {
        if (body->id_.isNull() || !body->isActiveAndEnabled()) continue;
        const bool dynamic = world_.bodyType(body->id_) == BodyType::Dynamic;
        if (!body->driven_) {
            // Kinematic bodies go where their transform is; a dynamic body whose transform was
            // moved by hand is teleported there.
            const Pose now = placement::objectPose(body->transform());
            if (!placement::samePose(now, body->synced_)) world_.setBodyPose(body->id_, now);
            body->synced_ = now;
        }
        if (dynamic && body->pendingVelocity_ != glm::vec3{0.0f}) {
            world_.setLinearVelocity(body->id_,
                                     world_.linearVelocity(body->id_) + body->pendingVelocity_);
        }
        body->pendingVelocity_ = glm::vec3{0.0f};
    }
}

void PhysicsSystem::placeColliders() {
    for (Collider* collider : colliders_) {
        if (!collider->id_.isNull() && collider->isActiveAndEnabled()) placeCollider(*collider);
    }
}

namespace {

using PlacedChain = std::vector<Collider::PlacedLink>;

bool sameLink(const Collider::PlacedLink& link, const engine::Transform& t) {
    return link.transform == &t && link.position == t.localPosition() &&
           link.rotation == t.localRotation() && link.scale == t.localScale();
}

bool chainUnchanged(const PlacedChain& chain, const engine::Transform& from) {
    std::size_t i = 0;
    for (const engine::Transform* t = &from; t != nullptr; t = t->parent(), ++i) {
        if (i == chain.size() || !sameLink(chain[i], *t)) return false;
    }
    return i == chain.size();
}

void recordChain(PlacedChain& chain, const engine::Transform& from) {
    chain.clear();
    for (const engine::Transform* t = &from; t != nullptr; t = t->parent())
        chain.push_back({t, t->localPosition(), t->localRotation(), t->localScale()});
}

}  // namespace

void PhysicsSystem::placeCollider(Collider& collider) {
    reportStaysIfHeard(collider);
    if (collider.exclusive_) tellOnlyPartner(collider);
    const int layer = collider.gameObject().layer();
    if (layer != collider.layer_) {
        world_.setColliderLayer(collider.id_, layer);
        collider.layer_ = layer;
    }
    // Most colliders of a scene stand where they were: their place is not worked out again.
    if (!collider.shapeDirty_ && chainUnchanged(collider.placedChain_, collider.transform()))
        return;
    recordChain(collider.placedChain_, collider.transform());
    const glm::vec3 scale = collider.transform().lossyScale();
    const bool reshaped = collider.shapeDirty_ || scale != collider.scale_;
    if (reshaped) {
        world_.setColliderShape(collider.id_, collider.scaledShape(scale));
        collider.scale_ = scale;
        collider.shapeDirty_ = false;
    }
    // On its body's own object a collider keeps its place unless its size or centre changed.
    const bool onBodyObject = collider.attached_ != nullptr &&
                              &collider.attached_->gameObject() == &collider.gameObject();
    if (onBodyObject && !reshaped) return;
    const Pose place = placementOf(collider, scale);
    if (placement::samePose(place, collider.placement_)) return;
    world_.setColliderLocalPose(collider.id_, place);
    collider.placement_ = place;
}

// A partner gone keeps the id it last had, which names nothing any more.
void PhysicsSystem::tellOnlyPartner(Collider& collider) {
    const Collider* partner = collider.onlyPartner_.get();
    const ColliderId id = partner != nullptr ? partner->id_ : collider.toldPartner_;
    if (collider.partnerTold_ && id == collider.toldPartner_) return;
    world_.setOnlyPartner(collider.id_, id);
    collider.toldPartner_ = id;
    collider.partnerTold_ = true;
}

void PhysicsSystem::writeBackBodies() {
    for (Rigidbody* body : bodies_) {
        if (body->id_.isNull() || !body->isActiveAndEnabled()) continue;
        const bool follows = body->driven_ ? world_.bodyEnabled(body->id_)
                                           : world_.bodyType(body->id_) == BodyType::Dynamic;
        if (!follows) continue;
        const Pose pose = world_.bodyPose(body->id_);
        engine::Transform& transform = body->transform();
        transform.setPositionAndRotation(pose.position, pose.rotation);
        // Read back, so that only a later move by someone else counts as a move.
        body->synced_ = placement::objectPose(transform);
    }
}

}  // namespace physics
