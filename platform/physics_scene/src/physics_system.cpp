// The physics system's book-keeping: which world objects stand for which components, and the
// step. Placement around the step is in body_sync.cpp, contacts in contact_delivery.cpp.
#include "physics_scene/physics_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/device.hpp"
#include "physics_scene/collider.hpp"
#include "physics_scene/ragdoll_controller.hpp"
#include "physics_scene/rigidbody.hpp"
#include "placement.hpp"

namespace physics {
namespace {

// Fifty steps a second, so the constructor sets fixedDeltaTime to 1 / 50 = 0.02.
constexpr float kDefaultStepRate = 50.0f;
// Solver passes per step: fewer while every simulated ragdoll stands on its pins.
constexpr int kFullSolverIterations = 10;
constexpr int kPinnedSolverIterations = 5;

// Drops every entry equal to `value` and keeps the others in order; a value that is not in the
// list changes nothing.
template <class T>
void eraseValue(std::vector<T*>& values, const T* value) {
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

// The Rigidbody a collider moves with: the first one on its object or above, `skip` aside.
Rigidbody* nearestRigidbody(const Collider& collider, const Rigidbody* skip = nullptr) {
    // The walk starts at the collider's own object, so a body there wins over one on a parent.
    for (const engine::Transform* t = &collider.transform(); t != nullptr; t = t->parent()) {
        for (Rigidbody* body : t->gameObject().getComponents<Rigidbody>()) {
            if (body != skip) return body;
        }
    }
    // No body up to the root: createWorldCollider then makes the collider without one, placed in
    // world space.
    return nullptr;
}

}  // namespace

PhysicsSystem::PhysicsSystem(engine::Device& device) : device_(device), world_(device.logger()) {
    device_.time().fixedDeltaTime = 1.0f / kDefaultStepRate;
}

PhysicsSystem::~PhysicsSystem() {
    // Components normally leave first; any left behind must not reach back into a dead system.
    for (Collider* c : colliders_) c->system_ = nullptr;
    for (Rigidbody* b : bodies_) b->system_ = nullptr;
}

float PhysicsSystem::stepRate() const {
    const float dt = device_.time().fixedDeltaTime;
    // A step of zero or less reads as rate 0 instead of dividing by it; callers such as addForce
    // must check for that 0.
    return dt > 0.0f ? 1.0f / dt : 0.0f;
}

void PhysicsSystem::setStepRate(float stepsPerSecond) {
    // Written as a negated comparison so that NaN is refused too. Infinity has its own test
    // because 1 / infinity would make the step length 0.
    if (!(stepsPerSecond > 0.0f) || !std::isfinite(stepsPerSecond)) {
        device_.log().warn("Physics step rate {} ignored: it must be above 0", stepsPerSecond);
        return;
    }
    device_.time().fixedDeltaTime = 1.0f / stepsPerSecond;
}

bool PhysicsSystem::setLayerCollision(int a, int b, bool collide) {
    return world_.setLayersCollide(a, b, collide);
}

bool PhysicsSystem::layersCollide(int a, int b) const {
    return world_.layerMatrix().collides(a, b);
}

// Finds the component for a world id by slot index, then compares the whole id, so an old id whose
// slot now holds another collider does not resolve to the newcomer. Colliders retired during a
// delivery are found through the second list. Null means no component stands for the id.
Collider* PhysicsSystem::colliderOf(ColliderId id) const {
    if (id.isNull()) return nullptr;
    if (id.index < byId_.size() && byId_[id.index].first == id) return byId_[id.index].second;
    for (const auto& [held, collider] : retired_) {
        if (held == id) return collider;
    }
    return nullptr;
}

void PhysicsSystem::retire(Collider& collider) {
    // The world collider is gone and its ends are queued, naming it: they are delivered while
    // the component can still be looked up, now or when the delivery under way gets to them.
    if (delivering_) {
        // Kept as a pair because the component's own id_ is cleared soon after this returns, while
        // queued contacts still name the old id.
        retired_.emplace_back(collider.id_, &collider);
    } else {
        deliverContacts();
    }
}

// Runs one step in a fixed order: placements go in first, ragdolls then set their targets and
// drives, the world moves, and only after the write-back are contacts delivered.
void PhysicsSystem::fixedStep(float dt) {
    placeBodies();
    placeColliders();
    bool anyLimp = false;
    // Indexed, with the size read on each pass, so a ragdoll added while another prepares does not
    // invalidate the loop.
    for (std::size_t i = 0; i < ragdolls_.size(); ++i) {
        RagdollController* ragdoll = ragdolls_[i];
        if (!ragdoll->isActiveAndEnabled()) continue;
        ragdoll->prepareStep(dt);
        // Asked after prepareStep, so the answer reflects the weights and state this step will
        // use.
        anyLimp = anyLimp || ragdoll->limp();
    }
    // The pass count holds for the whole world: one limp ragdoll among several raises it to 10,
    // and with no limp ragdoll it is 5.
    world_.setSolverIterations(anyLimp ? kFullSolverIterations : kPinnedSolverIterations);
    world_.step(dt);
    writeBackBodies();
    deliverContacts();
}

// --- colliders ---

bool PhysicsSystem::wantsContacts(const Collider& collider) const {
    // The one rule for whether a world collider is switched on: component active, object not on
    // its way out, and the body, if there is one, detecting collisions. Creation, enable and
    // refreshCollisions all go through it.
    return collider.isActiveAndEnabled() && !collider.gameObject().isBeingDestroyed() &&
           (collider.attached_ == nullptr || collider.attached_->detectCollisions_);
}

// The pose handed to the world is relative to the attached body, or in world space without one.
// With an unrotated body at (0, 2, 0) and a shape frame at (0, 3, 0), the result is (0, 1, 0).
Pose PhysicsSystem::placementOf(const Collider& collider, const glm::vec3& scale) const {
    const Pose frame = placement::shapeFrame(placement::objectPose(collider.transform()), scale,
                                             collider.center_, collider.axisRotation());
    if (collider.attached_ == nullptr) return frame;
    return placement::objectPose(collider.attached_->transform()).inverse() * frame;
}

// Builds the world collider from the component's current settings and attaches it to the nearest
// body, creating that body if needed. `skip` leaves out a body that is being removed but is still
// found on its object.
void PhysicsSystem::createWorldCollider(Collider& collider, const Rigidbody* skip) {
    Rigidbody* body = nearestRigidbody(collider, skip);
    collider.attached_ = body;
    ColliderDef def;
    if (body != nullptr) {
        def.body = ensureBody(*body);
        // An earlier attempt that ended with a null id leaves the collider in this list, and
        // enable then comes here again; the search keeps it from being listed twice.
        if (std::find(body->colliders_.begin(), body->colliders_.end(), &collider) ==
            body->colliders_.end()) {
            body->colliders_.push_back(&collider);
        }
    }
    const glm::vec3 scale = collider.transform().lossyScale();
    def.shape = collider.scaledShape(scale);
    def.pose = placementOf(collider, scale);
    def.layer = collider.gameObject().layer();
    def.groups = collider.groups_;
    def.ignoresSolids = collider.ignoresSolids_;
    def.isTrigger = collider.isTrigger_;
    def.enabled = wantsContacts(collider);
    collider.id_ = world_.createCollider(def);
    collider.partnerTold_ = false;
    if (collider.exclusive_) tellOnlyPartner(collider);
    // The layer, scale and pose used here are remembered on the component as what the world
    // collider was built with.
    collider.layer_ = def.layer;
    collider.scale_ = scale;
    collider.placement_ = def.pose;
    collider.placedChain_.clear();  // placed again on the next step, against this body
    collider.shapeDirty_ = false;
    collider.staysReported_ = true;
    // The component stays registered with a null id, so a later enable tries to create the world
    // collider again.
    if (collider.id_.isNull()) {
        device_.log().warn("Collider on '{}' is left out of the physics",
                           collider.gameObject().name());
        return;
    }
    // The table is indexed by slot and grows on demand: index 7 in a table of 5 makes it 8 long,
    // with empty entries between.
    if (byId_.size() <= collider.id_.index) byId_.resize(collider.id_.index + 1);
    byId_[collider.id_.index] = {collider.id_, &collider};
}

// The order matters: the world collider goes first, which queues its contact ends, retire runs
// while the table still names the component, and only then are the entry and the id cleared.
void PhysicsSystem::destroyWorldCollider(Collider& collider) {
    if (!collider.id_.isNull()) {
        world_.destroyCollider(collider.id_);
        retire(collider);
        // Cleared only if the id still leads to this collider, so an entry written for a newer one
        // in the same slot survives.
        if (colliderOf(collider.id_) == &collider) byId_[collider.id_.index] = {};
    }
    if (collider.attached_ != nullptr) eraseValue(collider.attached_->colliders_, &collider);
    collider.id_ = ColliderId{};
    collider.attached_ = nullptr;
}

void PhysicsSystem::enable(Collider& collider) {
    if (!collider.registered_) {
        collider.system_ = this;
        collider.registered_ = true;
        colliders_.push_back(&collider);
    }
    // Also covers an id the world no longer knows, which is replaced by a fresh collider.
    if (collider.id_.isNull() || !world_.isValid(collider.id_)) {
        createWorldCollider(collider);
        return;
    }
    // Moved under another body while it was off: it moves with that one now.
    if (nearestRigidbody(collider) != collider.attached_) {
        rebuild(collider);
        return;
    }
    world_.setColliderEnabled(collider.id_, wantsContacts(collider));
}

void PhysicsSystem::disable(Collider& collider) {
    if (collider.id_.isNull()) return;
    // The world collider is switched off, not destroyed, so enable can switch it back on under the
    // same id.
    world_.setColliderEnabled(collider.id_, false);
    deliverContacts();
}

void PhysicsSystem::remove(Collider& collider) {
    if (!collider.registered_) return;
    destroyWorldCollider(collider);
    eraseValue(colliders_, &collider);
    collider.registered_ = false;
}

// Gives the collider a new world id, so ids taken before the call no longer stand for it
// afterwards.
void PhysicsSystem::rebuild(Collider& collider) {
    if (!collider.registered_) return;
    destroyWorldCollider(collider);
    createWorldCollider(collider);
}

// --- bodies ---

BodyId PhysicsSystem::ensureBody(Rigidbody& body) {
    if (!body.registered_) {
        body.system_ = this;
        body.registered_ = true;
        bodies_.push_back(&body);
    }
    // Repeated calls return the same body. A collider or a ragdoll may ask for it before the
    // Rigidbody's own onEnable has run.
    if (world_.isValid(body.id_)) return body.id_;
    BodyDef def;
    def.type = body.isKinematic_ ? BodyType::Kinematic : BodyType::Dynamic;
    def.pose = placement::objectPose(body.transform());
    def.linearVelocity = body.velocity_;
    def.angularVelocity = body.angularVelocity_;
    // An unusable mass is left out of the definition, so the default applies; the component's
    // mass_ keeps its value.
    if (body.mass_ > 0.0f && std::isfinite(body.mass_)) {
        def.mass = body.mass_;
    } else {
        device_.log().warn("Rigidbody on '{}': mass {} is not above 0, 1 is used",
                           body.gameObject().name(), body.mass_);
    }
    def.useGravity = body.useGravity_;
    // With 0 as the first argument, std::max turns a NaN drag into 0 as well as a negative one.
    def.linearDamping = std::max(0.0f, body.drag_);
    def.angularDamping = std::max(0.0f, body.angularDrag_);
    body.id_ = world_.createBody(def);
    body.synced_ = def.pose;
    return body.id_;
}

void PhysicsSystem::enable(Rigidbody& body) {
    ensureBody(body);
    world_.setBodyEnabled(body.id_, true);
    // Runs once the body has its world id, since rebuilding a collider attaches it to that body.
    rehomeColliders(body);
}

void PhysicsSystem::disable(Rigidbody& body) {
    if (body.id_.isNull()) return;
    world_.setBodyEnabled(body.id_, false);
    deliverContacts();
}

void PhysicsSystem::remove(Rigidbody& body) {
    if (!body.registered_) return;
    // The world body takes its colliders with it; those whose objects live on move to the
    // next body up, or become static.
    const std::vector<Collider*> attached = body.colliders_;
    // The loops below walk a copy of the collider list, because body.colliders_ is cleared before
    // the last of them.
    world_.destroyBody(body.id_);
    // All are retired before any id is cleared, so contacts between two of these colliders can
    // still be looked up at both ends.
    for (Collider* c : attached) retire(*c);
    for (Collider* c : attached) {
        if (colliderOf(c->id_) == c) byId_[c->id_.index] = {};
        c->id_ = ColliderId{};
        c->attached_ = nullptr;
    }
    body.colliders_.clear();
    body.id_ = BodyId{};
    eraseValue(bodies_, &body);
    body.registered_ = false;
    for (Collider* c : attached) {
        // The body is not detached yet, so lookups would still find it.
        if (c->isActiveAndEnabled() && !c->gameObject().isBeingDestroyed()) {
            createWorldCollider(*c, &body);
        }
    }
}

void PhysicsSystem::rehomeColliders(Rigidbody& body) {
    // Colliders enabled before this body existed moved with another body, or were static.
    for (Collider* c : body.gameObject().getComponentsInChildren<Collider>()) {
        // Colliders below a nested Rigidbody are found by the search too, but their nearest body
        // is the nested one, so they stay with it.
        if (!c->registered_ || c->attached_ == &body || nearestRigidbody(*c) != &body) continue;
        rebuild(*c);
    }
}

void PhysicsSystem::refreshCollisions(Rigidbody& body) {
    for (Collider* c : body.colliders_) world_.setColliderEnabled(c->id_, wantsContacts(*c));
    deliverContacts();
}

// --- ragdolls ---

void PhysicsSystem::add(RagdollController& ragdoll) {
    // Adding a ragdoll twice keeps one entry, so it is prepared once per step.
    if (std::find(ragdolls_.begin(), ragdolls_.end(), &ragdoll) == ragdolls_.end()) {
        ragdolls_.push_back(&ragdoll);
    }
}

void PhysicsSystem::remove(RagdollController& ragdoll) {
    eraseValue(ragdolls_, &ragdoll);
}

}  // namespace physics
