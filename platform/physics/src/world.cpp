// The World's public surface: creation and removal of bodies, colliders and joints, and their
// settings. Placement in Bullet is in world_bodies.cpp, stepping and queries in their own files.
#include "physics/world.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <spdlog/sinks/null_sink.h>

#include "bullet_convert.hpp"
#include "finite_checks.hpp"
#include "world_impl.hpp"

namespace physics {
namespace {

// Callers may pass a null logger. They get one whose null sink discards everything, so
// impl_->logger is never null and the methods below call warn without testing it.
std::shared_ptr<spdlog::logger> orSilent(std::shared_ptr<spdlog::logger> logger) {
    if (logger) return logger;
    return std::make_shared<spdlog::logger>("physics",
                                            std::make_shared<spdlog::sinks::null_sink_mt>());
}

// Scales the rotation to unit length, so (2, 0, 0, 0) becomes (1, 0, 0, 0); the position is left
// as it is. Callers reject non-finite poses with isFinite first, since normalizing cannot repair a
// NaN. Poses reach the records through here.
Pose normalized(Pose p) {
    p.rotation = glm::normalize(p.rotation);
    return p;
}

// Erases every element equal to value and keeps the order of the rest, which matters for colliders
// because attachBody takes the first suitable one as driver. Do not pass a reference into the
// vector itself: std::remove shifts elements while it is still comparing against it.
template <class T>
void eraseValue(std::vector<T>& values, const T& value) {
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

// Lets bodyColliders return a reference even for an unknown id; a local empty vector would be gone
// by the time the caller read it.
const std::vector<ColliderId> kNoColliders;

}  // namespace

World::World(std::shared_ptr<spdlog::logger> logger, WorldSettings settings)
    : impl_(std::make_unique<Impl>(orSilent(std::move(logger)), settings)) {}

// Defined here, where world_impl.hpp has made Impl complete, because destroying the unique_ptr
// needs the full type.
World::~World() = default;

// --- bodies ---

BodyId World::createBody(const BodyDef& def) {
    // Written as a negated comparison so that a NaN mass fails too: mass <= 0 would be false for
    // NaN and let it through. Infinity passes the first test and is caught by isfinite.
    if (!(def.mass > 0.0f) || !std::isfinite(def.mass) || !isFinite(def.pose)) {
        impl_->logger->warn("physics: body not created: mass must be above 0 and pose finite");
        return BodyId{};
    }
    BodyRecord record;
    record.state = def;
    record.state.pose = normalized(def.pose);
    const BodyId id = impl_->bodies.insert(std::move(record));
    impl_->rebuildBody(id);
    return id;
}

void World::destroyBody(BodyId id) {
    BodyRecord* body = impl_->bodies.find(id);
    if (body == nullptr) return;
    // A copy, because destroyJoint erases each id from body->joints while this loop runs. The
    // joints go first, while both of their bodies still exist, so that the partner is rebuilt
    // without the constraint.
    const std::vector<JointId> jointIds = body->joints;
    for (JointId j : jointIds) destroyJoint(j);
    body = impl_->bodies.find(id);
    impl_->endContactsOf(*body);
    // Bullet holds plain pointers to the colliders' objects, so they must leave the world before
    // the records that own them are erased.
    impl_->detachBody(*body);
    for (ColliderId c : body->colliders) impl_->colliders.erase(c);
    impl_->bodies.erase(id);
    impl_->aabbsStale = true;
}

bool World::isValid(BodyId id) const {
    return impl_->bodies.contains(id);
}

Pose World::bodyPose(BodyId id) const {
    const BodyRecord* body = impl_->bodies.find(id);
    return body != nullptr ? impl_->currentPose(*body) : Pose{};
}

void World::setBodyPose(BodyId id, const Pose& pose) {
    BodyRecord* body = impl_->bodies.find(id);
    if (body == nullptr || !isFinite(pose)) return;
    body->state.pose = normalized(pose);
    // The simulated object sits at the driver's place, not at the body's origin: with the body set
    // to x = 10 and a driver at local x = 2, it goes to 12. Velocities are not changed. A
    // kinematic body has no driver, and then placeColliders below moves all of its colliders.
    if (btRigidBody* driver = impl_->driverObject(*body)) {
        driver->setCenterOfMassTransform(
            bt::toBt(body->state.pose * impl_->driverLocalPose(*body)));
    }
    impl_->placeColliders(*body, body->state.pose, false);
    impl_->aabbsStale = true;
}

glm::vec3 World::linearVelocity(BodyId id) const {
    BodyRecord* body = impl_->bodies.find(id);
    if (body == nullptr) return glm::vec3{0.0f};
    // The record's velocity can be older than the last step, so it is refreshed from Bullet before
    // it is read. This writes to the record even though the method is const.
    impl_->captureMotion(*body);
    return body->state.linearVelocity;
}

glm::vec3 World::angularVelocity(BodyId id) const {
    BodyRecord* body = impl_->bodies.find(id);
    if (body == nullptr) return glm::vec3{0.0f};
    impl_->captureMotion(*body);
    return body->state.angularVelocity;
}

void World::setLinearVelocity(BodyId id, const glm::vec3& velocity) {
    BodyRecord* body = impl_->bodies.find(id);
    if (body == nullptr || !isFinite(velocity)) return;
    body->state.linearVelocity = velocity;
    if (btRigidBody* driver = impl_->driverObject(*body))
        driver->setLinearVelocity(bt::toBt(velocity));
}

void World::setAngularVelocity(BodyId id, const glm::vec3& velocity) {
    BodyRecord* body = impl_->bodies.find(id);
    if (body == nullptr || !isFinite(velocity)) return;
    body->state.angularVelocity = velocity;
    if (btRigidBody* driver = impl_->driverObject(*body)) {
        driver->setAngularVelocity(bt::toBt(velocity));
    }
}

BodyType World::bodyType(BodyId id) const {
    const BodyRecord* body = impl_->bodies.find(id);
    return body != nullptr ? body->state.type : BodyType::Kinematic;
}

void World::setBodyType(BodyId id, BodyType type) {
    const BodyRecord* body = impl_->bodies.find(id);
    if (body == nullptr || body->state.type == type) return;
    // The type decides whether a driver exists at all, so the body is remade. rebuildBody reads
    // pose and velocity under the old type first; a kinematic body made dynamic therefore carries
    // on with the velocity it was last moved at.
    impl_->rebuildBody(id, [type](BodyRecord& b) { b.state.type = type; });
}

bool World::bodyEnabled(BodyId id) const {
    const BodyRecord* body = impl_->bodies.find(id);
    return body != nullptr && body->state.enabled;
}

void World::setBodyEnabled(BodyId id, bool enabled) {
    BodyRecord* body = impl_->bodies.find(id);
    if (body == nullptr || body->state.enabled == enabled) return;
    // rebuildBody takes objects out and puts them back without ending contacts, so the ends are
    // recorded here, while the colliders are still in place.
    if (!enabled) impl_->endContactsOf(*body);
    impl_->rebuildBody(id, [enabled](BodyRecord& b) { b.state.enabled = enabled; });
}

void World::setUseGravity(BodyId id, bool useGravity) {
    const BodyRecord* body = impl_->bodies.find(id);
    if (body == nullptr || body->state.useGravity == useGravity) return;
    // Goes through a rebuild because Bullet hands its world gravity to a body when the body is
    // added; changing the flag alone would not give gravity back to one already in the world.
    impl_->rebuildBody(id, [useGravity](BodyRecord& b) { b.state.useGravity = useGravity; });
}

bool World::usesGravity(BodyId id) const {
    const BodyRecord* body = impl_->bodies.find(id);
    return body != nullptr && body->state.useGravity;
}

float World::mass(BodyId id) const {
    const BodyRecord* body = impl_->bodies.find(id);
    return body != nullptr ? body->state.mass : 0.0f;
}

void World::setMass(BodyId id, float mass) {
    if (!impl_->bodies.contains(id) || !(mass > 0.0f) || !std::isfinite(mass)) return;
    // The inertia depends on the mass, and makeSimulated works out both together when the body is
    // attached again. Pose and velocity survive the rebuild.
    impl_->rebuildBody(id, [mass](BodyRecord& b) { b.state.mass = mass; });
}

std::uint64_t World::bodyUserData(BodyId id) const {
    const BodyRecord* body = impl_->bodies.find(id);
    return body != nullptr ? body->state.userData : 0;
}

// The reference is to the body's own list, which createCollider and destroyCollider change. Copy
// it before creating or destroying colliders of this body in a loop over it.
const std::vector<ColliderId>& World::bodyColliders(BodyId id) const {
    const BodyRecord* body = impl_->bodies.find(id);
    return body != nullptr ? body->colliders : kNoColliders;
}

// --- colliders ---

ColliderId World::createCollider(const ColliderDef& def) {
    if (!isValidLayer(def.layer) || !isFinite(def.pose)) {
        impl_->logger->warn("physics: collider not created: layer {} or its pose is invalid",
                            def.layer);
        return ColliderId{};
    }
    if (!def.body.isNull() && !impl_->bodies.contains(def.body)) {
        impl_->logger->warn("physics: collider not created: its body is gone");
        return ColliderId{};
    }
    // The shape is built before any record or Bullet object exists, so a failure here leaves the
    // world unchanged.
    ShapeResult built = buildShape(def.shape);
    if (!built.error.empty()) {
        impl_->logger->warn("physics: collider not created: {}", built.error);
        return ColliderId{};
    }
    ColliderRecord record;
    record.body = def.body;
    record.localPose = normalized(def.pose);
    record.shape = std::move(built.built);
    record.enabled = def.enabled;
    record.tag = std::make_unique<ObjectTag>();
    record.tag->body = def.body;
    record.tag->userData = def.userData;
    record.tag->layer = def.layer;
    record.tag->groups = def.groups;
    // Only a trigger can ignore solids; on a solid collider the setting is dropped, and
    // setIgnoresSolids keeps to the same rule.
    record.tag->ignoresSolids = def.isTrigger && def.ignoresSolids;
    record.tag->trigger = def.isTrigger;
    // It starts massless and without a motion state, so its place is whatever is written to its
    // world transform. configureStatic or attachBody later gives it its real role. The shape is
    // borrowed from the record, which must keep it alive as long as the object uses it.
    record.object = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, record.shape.shape.get()));
    record.object->setUserPointer(record.tag.get());
    record.object->setFriction(def.friction);
    record.object->setRestitution(def.restitution);

    const bool isStatic = def.body.isNull();
    if (isStatic) {
        impl_->configureStatic(record);
        record.inWorld = record.enabled;
    }
    // Both references outlive the move of the record below, because the tag and the object are on
    // the heap behind unique_ptrs. The id exists only after the insert, and the tag must have it
    // before the object enters the world.
    ObjectTag& tag = *record.tag;
    btRigidBody& object = *record.object;
    const bool addNow = isStatic && record.inWorld;
    const ColliderId id = impl_->colliders.insert(std::move(record));
    tag.collider = id;
    if (addNow) impl_->addObject(object, false);
    if (isStatic) {
        impl_->aabbsStale = true;
    } else {
        // The id joins the list between detach and attach, so attachBody places the collider, puts
        // it in the world and may choose it as driver. Until then its inWorld stays false.
        impl_->rebuildBody(def.body, [id](BodyRecord& b) { b.colliders.push_back(id); });
    }
    return id;
}

void World::destroyCollider(ColliderId id) {
    ColliderRecord* collider = impl_->colliders.find(id);
    if (collider == nullptr) return;
    impl_->endContactsOf(id);
    if (impl_->bodies.contains(collider->body)) {
        impl_->rebuildBody(collider->body, [&](BodyRecord& b) {
            eraseValue(b.colliders, id);
            impl_->colliders.erase(id);
        });
        return;
    }
    if (collider->inWorld) impl_->removeObject(*collider->object);
    impl_->colliders.erase(id);
    impl_->aabbsStale = true;
}

bool World::isValid(ColliderId id) const {
    return impl_->colliders.contains(id);
}

BodyId World::colliderBody(ColliderId id) const {
    const ColliderRecord* c = impl_->colliders.find(id);
    return c != nullptr ? c->body : BodyId{};
}

bool World::isTrigger(ColliderId id) const {
    const ColliderRecord* c = impl_->colliders.find(id);
    return c != nullptr && c->tag->trigger;
}

bool World::colliderEnabled(ColliderId id) const {
    const ColliderRecord* c = impl_->colliders.find(id);
    return c != nullptr && c->enabled;
}

void World::setColliderEnabled(ColliderId id, bool enabled) {
    ColliderRecord* c = impl_->colliders.find(id);
    if (c == nullptr || c->enabled == enabled) return;
    if (!enabled) impl_->endContactsOf(id);
    if (!c->body.isNull()) {
        // The flag changes while the body is detached, and attachBody derives the tag's touches
        // and the collider's inWorld from it. The captured pointer stays good because a rebuild
        // with this change neither adds nor erases colliders.
        impl_->rebuildBody(c->body, [c, enabled](BodyRecord&) { c->enabled = enabled; });
        return;
    }
    c->enabled = enabled;
    c->tag->touches = enabled;
    if (c->inWorld) impl_->removeObject(*c->object);
    c->inWorld = enabled;
    if (enabled) impl_->addObject(*c->object, false);
    impl_->aabbsStale = true;
}

int World::colliderLayer(ColliderId id) const {
    const ColliderRecord* c = impl_->colliders.find(id);
    return c != nullptr ? c->tag->layer : 0;
}

bool World::setColliderLayer(ColliderId id, int layer) {
    ColliderRecord* c = impl_->colliders.find(id);
    if (c == nullptr || !isValidLayer(layer)) return false;
    if (c->tag->layer == layer) return true;
    // The tag is updated even when the collider is out of the world; reenter then does nothing,
    // and the new layer counts from the time the object is next added.
    c->tag->layer = layer;
    impl_->reenter(*c);
    return true;
}

ContactGroups World::contactGroups(ColliderId id) const {
    const ColliderRecord* c = impl_->colliders.find(id);
    return c != nullptr ? c->tag->groups : ContactGroups{};
}

bool World::ignoresSolids(ColliderId id) const {
    const ColliderRecord* c = impl_->colliders.find(id);
    return c != nullptr && c->tag->ignoresSolids;
}

void World::setIgnoresSolids(ColliderId id, bool ignores) {
    ColliderRecord* c = impl_->colliders.find(id);
    if (c == nullptr || !c->tag->trigger || c->tag->ignoresSolids == ignores) return;
    // With sensors on the grid, this setting also decides whether the trigger is in Bullet at all.
    // The tag can change before reenter because removeObject goes by where the object really is,
    // not by what the tag asks for.
    c->tag->ignoresSolids = ignores;
    impl_->reenter(*c);
}

void World::setOnlyPartner(ColliderId id, ColliderId partner) {
    ColliderRecord* c = impl_->colliders.find(id);
    // The flag is compared as well as the partner: after clearOnlyPartner the stored partner is a
    // null id, so comparing ids alone would take a request for a null partner as no change.
    if (c == nullptr || (c->tag->exclusive && c->tag->onlyPartner == partner)) return;
    c->tag->exclusive = true;
    c->tag->onlyPartner = partner;
    impl_->reenter(*c);
}

void World::clearOnlyPartner(ColliderId id) {
    ColliderRecord* c = impl_->colliders.find(id);
    if (c == nullptr || !c->tag->exclusive) return;
    c->tag->exclusive = false;
    c->tag->onlyPartner = ColliderId{};
    impl_->reenter(*c);
}

bool World::hasOnlyPartner(ColliderId id) const {
    const ColliderRecord* c = impl_->colliders.find(id);
    return c != nullptr && c->tag->exclusive;
}

bool World::reportsStays(ColliderId id) const {
    const ColliderRecord* c = impl_->colliders.find(id);
    return c != nullptr && c->tag->reportsStays;
}

void World::setReportsStays(ColliderId id, bool reports) {
    // Changes the tag alone. The object is not re-entered, so its present pairs are kept.
    if (ColliderRecord* c = impl_->colliders.find(id)) c->tag->reportsStays = reports;
}

void World::setContactGroups(ColliderId id, const ContactGroups& groups) {
    ColliderRecord* c = impl_->colliders.find(id);
    if (c == nullptr || c->tag->groups == groups) return;
    c->tag->groups = groups;
    impl_->reenter(*c);
}

Pose World::colliderLocalPose(ColliderId id) const {
    const ColliderRecord* c = impl_->colliders.find(id);
    return c != nullptr ? c->localPose : Pose{};
}

bool World::setColliderShape(ColliderId id, const Shape& shape) {
    ColliderRecord* c = impl_->colliders.find(id);
    if (c == nullptr) return false;
    ShapeResult built = buildShape(shape);
    if (!built.error.empty()) {
        impl_->logger->warn("physics: collider shape not changed: {}", built.error);
        return false;
    }
    // The old shape goes only once Bullet no longer holds the object, and its pairs with it.
    const auto swap = [&](ColliderRecord& record) {
        // The old shape is held until the end of this lambda, so the object never points at a
        // freed shape, not even between the two lines.
        const BuiltShape old = std::exchange(record.shape, std::move(built.built));
        record.object->setCollisionShape(record.shape.shape.get());
    };
    if (impl_->reshapesInPlace(*c, *built.built.shape)) {
        swap(*c);
        // Grown bounds find their new pairs; pairs the shape no longer reaches end next step.
        if (c->inWorld) impl_->updateBounds(*c->object);
        impl_->aabbsStale = true;
        return true;
    }
    if (!c->body.isNull()) {
        // A body's collider whose shape cannot be replaced in place takes the whole body through a
        // rebuild: the new shape may gain or lose the ability to drive, and a driver's inertia
        // must be worked out again.
        impl_->rebuildBody(c->body, [&](BodyRecord&) { swap(*c); });
        return true;
    }
    if (c->inWorld) impl_->removeObject(*c->object);
    swap(*c);
    if (c->inWorld) impl_->addObject(*c->object, false);
    impl_->aabbsStale = true;
    return true;
}

void World::setColliderLocalPose(ColliderId id, const Pose& pose) {
    ColliderRecord* c = impl_->colliders.find(id);
    if (c == nullptr || !isFinite(pose)) return;
    BodyRecord* body = impl_->bodies.find(c->body);
    if (body != nullptr && id == body->driver) {
        // The driver carries the body's pose: moving it re-centres the simulated body.
        impl_->rebuildBody(c->body, [c, &pose](BodyRecord&) { c->localPose = normalized(pose); });
        return;
    }
    c->localPose = normalized(pose);
    // A static collider has no body, so its local pose is its world pose and the base is the
    // identity. On a body at x = 10, a collider moved to local x = 2 goes to 12.
    const Pose base = body != nullptr ? impl_->currentPose(*body) : Pose{};
    c->object->setWorldTransform(bt::toBt(base * c->localPose));
    // Steps and queries refresh only the bounds of objects that bodies carry.
    if (body == nullptr && c->inWorld) impl_->updateBounds(*c->object);
    impl_->aabbsStale = true;
}

Pose World::colliderWorldPose(ColliderId id) const {
    const ColliderRecord* c = impl_->colliders.find(id);
    // Read from the Bullet object. For a dynamic body's colliders other than the driver, this is
    // where they were last placed, by placeColliders or by a rebuild.
    return c != nullptr ? bt::fromBt(c->object->getWorldTransform()) : Pose{};
}

std::uint64_t World::colliderUserData(ColliderId id) const {
    const ColliderRecord* c = impl_->colliders.find(id);
    return c != nullptr ? c->tag->userData : 0;
}

// --- joints ---

JointId World::createJoint(const JointDef& def) {
    BodyRecord* parent = impl_->bodies.find(def.parent);
    BodyRecord* child = impl_->bodies.find(def.child);
    if (parent == nullptr || child == nullptr || def.parent == def.child || !isFinite(def.frame)) {
        impl_->logger->warn("physics: joint not created: it needs two different live bodies");
        return JointId{};
    }
    JointRecord record;
    record.def = def;
    record.def.frame = normalized(def.frame);
    // The definition gives the frame in world space, and it is stored relative to each body so
    // that it moves with them. Without rotation, a parent at x = 2 and a frame at x = 5 give 3
    // here.
    record.frameInParent = impl_->currentPose(*parent).inverse() * record.def.frame;
    record.frameInChild = impl_->currentPose(*child).inverse() * record.def.frame;
    const JointId id = impl_->joints.insert(std::move(record));
    // Both lists and the jointed set must be filled before the rebuilds: attachBody sets each
    // tag's jointed flag from the body's list, and the pair filter consults the set when objects
    // enter again.
    parent->joints.push_back(id);
    child->joints.push_back(id);
    impl_->jointed.add(def.parent, def.child);
    // Re-entering both bodies drops any pair between them.
    impl_->rebuildBody(def.parent);
    impl_->rebuildBody(def.child);
    return id;
}

void World::destroyJoint(JointId id) {
    JointRecord* joint = impl_->joints.find(id);
    if (joint == nullptr) return;
    if (joint->constraint) impl_->world.removeConstraint(joint->constraint.get());
    // A copy, because erasing the joint destroys the record that holds the definition, and the two
    // body ids are still needed. The constraint has left Bullet above, before its owner goes.
    const JointDef def = joint->def;
    impl_->joints.erase(id);
    impl_->jointed.remove(def.parent, def.child);
    for (BodyId b : {def.parent, def.child}) {
        if (BodyRecord* body = impl_->bodies.find(b)) {
            eraseValue(body->joints, id);
            impl_->rebuildBody(b);
        }
    }
}

void World::setJointFrame(JointId id, const Pose& frame) {
    JointRecord* joint = impl_->joints.find(id);
    if (joint == nullptr || !isFinite(frame)) return;
    const BodyRecord* parent = impl_->bodies.find(joint->def.parent);
    const BodyRecord* child = impl_->bodies.find(joint->def.child);
    if (parent == nullptr || child == nullptr) return;
    joint->def.frame = normalized(frame);
    // Measured against where the bodies are now, so the joint takes their present placement as its
    // new reference. The drivers do not change, so replacing the constraint is enough and neither
    // body is rebuilt.
    joint->frameInParent = impl_->currentPose(*parent).inverse() * joint->def.frame;
    joint->frameInChild = impl_->currentPose(*child).inverse() * joint->def.frame;
    impl_->refreshJoint(*joint);
}

bool World::isValid(JointId id) const {
    return impl_->joints.contains(id);
}

void World::setJointEnabled(JointId id, bool enabled) {
    JointRecord* joint = impl_->joints.find(id);
    if (joint == nullptr || joint->enabled == enabled) return;
    // Only the constraint comes and goes. The joint stays in both bodies' lists and the pair stays
    // in the jointed set, so disabling a joint does not undo those.
    joint->enabled = enabled;
    impl_->refreshJoint(*joint);
}

// --- layers ---

const LayerMatrix& World::layerMatrix() const {
    return impl_->layers;
}

bool World::setLayersCollide(int a, int b, bool collides) {
    if (!impl_->layers.setCollides(a, b, collides)) return false;
    // Pairs already in the broadphase were accepted under the old matrix. The flag records that
    // the objects must re-enter, and reinsertAll clears it once they have, so several changes can
    // share one pass.
    impl_->layersChanged = true;
    return true;
}

void World::setLayerMatrix(const LayerMatrix& matrix) {
    if (impl_->layers == matrix) return;
    impl_->layers = matrix;
    impl_->layersChanged = true;
}

// --- simulation ---

glm::vec3 World::gravity() const {
    return bt::fromBt(impl_->world.getGravity());
}

int World::solverIterations() const {
    return impl_->world.getSolverInfo().m_numIterations;
}

void World::setSolverIterations(int iterations) {
    // At least one iteration is kept: 0 or -3 both become 1.
    impl_->world.getSolverInfo().m_numIterations = std::max(iterations, 1);
}

void World::step(float dt) {
    impl_->step(dt);
}

std::vector<ContactEvent> World::takeContactEvents() {
    std::vector<ContactEvent> taken;
    // Swapping hands over the whole buffer without copying and leaves the world's list empty, so
    // each event is delivered once.
    taken.swap(impl_->events);
    return taken;
}

void World::takeContactEvents(std::vector<ContactEvent>& into) {
    into.clear();
    // The world goes on with the caller's emptied vector and its capacity, so passing the same
    // vector every time lets two buffers alternate instead of allocating new ones.
    into.swap(impl_->events);
}

}  // namespace physics
