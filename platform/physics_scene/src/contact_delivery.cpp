// Contacts from the world to the components. The world reports every begin, stay and end; the
// scene side delivers an enter only while both colliders can touch, a stay only for a delivered
// enter, and an exit exactly once for each delivered enter, whatever order handlers switch
// things off in.
#include <algorithm>

#include "engine/game_object.hpp"
#include "physics_scene/collider.hpp"
#include "physics_scene/physics_system.hpp"
#include "physics_scene/rigidbody.hpp"

namespace physics {
namespace {

// One number per unordered pair. Slot indices suffice: a pair always ends before either of its
// colliders' slots can be reused.
std::uint64_t pairKey(ColliderId a, ColliderId b) {
    const std::uint64_t lo = std::min(a.index, b.index);
    const std::uint64_t hi = std::max(a.index, b.index);
    return (hi << 32) | lo;
}

// Calls the handler on every live component of the object. An exit reaches an object even as it
// is deactivated or destroyed, so that every enter it heard is closed.
template <class Call>
void callComponents(engine::GameObject& object, bool ending, const Call& call) {
    if (!ending && !object.activeInHierarchy()) return;
    // By index, re-reading the list: a handler may add components.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        engine::Component& component = *object.components()[i];
        if (!component.isDetached()) call(component);
    }
}

bool anyHandlesStay(const engine::GameObject& object) {
    for (const auto& component : object.components())
        if (component->handlesTriggerStay()) return true;
    return false;
}

}  // namespace

// A stay nobody on either side handles need not be looked at.
bool PhysicsSystem::staysHeard(const Collider& collider) {
    if (anyHandlesStay(collider.gameObject())) return true;
    const Rigidbody* body = collider.attachedRigidbody();
    return body != nullptr && &body->gameObject() != &collider.gameObject() &&
           anyHandlesStay(body->gameObject());
}

// Asked before every step, so the world knows whose stays to leave out; a handler switched on
// during a delivery hears stays from the next step.
void PhysicsSystem::reportStaysIfHeard(Collider& collider) {
    const bool heard = staysHeard(collider);
    if (heard == collider.staysReported_) return;
    world_.setReportsStays(collider.id_, heard);
    collider.staysReported_ = heard;
}

void PhysicsSystem::deliverContacts() {
    if (delivering_) return;
    delivering_ = true;
    for (;;) {
        world_.takeContactEvents(delivery_);
        if (delivery_.empty()) break;
        for (const ContactEvent& event : delivery_) deliver(event);
    }
    retired_.clear();
    delivering_ = false;
}

bool PhysicsSystem::canTouch(const Collider& collider) const {
    if (!world_.colliderEnabled(collider.id_)) return false;
    return collider.attached_ == nullptr || world_.bodyEnabled(collider.attached_->id_);
}

void PhysicsSystem::deliver(const ContactEvent& event) {
    const std::uint64_t key = pairKey(event.a.collider, event.b.collider);
    Collider* a = colliderOf(event.a.collider);
    Collider* b = colliderOf(event.b.collider);
    switch (event.phase) {
        case ContactPhase::Begin:
            // A handler earlier in this delivery may have switched one of them off.
            if (a == nullptr || b == nullptr || !canTouch(*a) || !canTouch(*b)) return;
            if (touching_.contains(key)) return;
            touching_.insert(key, 0);
            break;
        case ContactPhase::Stay:
            if (a == nullptr || b == nullptr || (!staysHeard(*a) && !staysHeard(*b))) return;
            if (!touching_.contains(key)) return;
            if (!canTouch(*a) || !canTouch(*b)) return;
            break;
        case ContactPhase::End:
            if (!touching_.contains(key)) return;
            touching_.erase(key);
            if (a == nullptr || b == nullptr) return;
            break;
    }
    notify(event.kind, event.phase, *a, *b);
    notify(event.kind, event.phase, *b, *a);
}

void PhysicsSystem::notify(ContactKind kind, ContactPhase phase, Collider& self, Collider& other) {
    const auto call = [&](engine::Component& c) {
        if (kind == ContactKind::Collision) {
            if (phase == ContactPhase::Begin) c.onCollisionEnter(other);
            return;
        }
        switch (phase) {
            case ContactPhase::Begin:
                c.onTriggerEnter(other);
                break;
            case ContactPhase::Stay:
                if (c.handlesTriggerStay()) c.onTriggerStay(other);
                break;
            case ContactPhase::End:
                c.onTriggerExit(other);
                break;
        }
    };
    engine::GameObject& own = self.gameObject();
    // Read before the calls: handlers may move the collider to another body.
    engine::GameObject* bodyObject =
        self.attached_ != nullptr ? &self.attached_->gameObject() : nullptr;
    const bool ending = phase == ContactPhase::End;
    callComponents(own, ending, call);
    if (bodyObject != nullptr && bodyObject != &own) callComponents(*bodyObject, ending, call);
}

}  // namespace physics
