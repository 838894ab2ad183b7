// How bodies and colliders map onto Bullet objects, and how that mapping is rebuilt when a body
// changes type, gains or loses colliders, or is switched on or off.
#include <algorithm>

#include <spdlog/logger.h>

#include "bullet_convert.hpp"
#include "world_impl.hpp"

namespace physics {
namespace {

constexpr float kBoundsPrediction = 1.0f;
constexpr int kTriggerFlag = btCollisionObject::CF_NO_CONTACT_RESPONSE;

// Gives 0 for a solid, so the result can be joined to the static or kinematic flag without a
// branch.
int triggerFlag(const ObjectTag& tag) {
    return tag.trigger ? kTriggerFlag : 0;
}

// A trigger has no contact response, so a body simulated through one would fall through
// everything; the shape must also be of a kind that can carry a body.
bool canDrive(const ColliderRecord& c) {
    return !c.tag->trigger && c.shape.canDriveBody;
}

// Also used on an object that was a driver before, so old velocities are cleared. The flags must
// follow setMassProps: a mass of 0 makes Bullet add the static flag, and setCollisionFlags then
// replaces the whole set, leaving a kinematic object purely kinematic.
void makeImmovable(btRigidBody& object, int flags) {
    object.setMassProps(0.0f, btVector3(0, 0, 0));
    object.setCollisionFlags(flags);
    object.setLinearVelocity(btVector3(0, 0, 0));
    object.setAngularVelocity(btVector3(0, 0, 0));
    object.updateInertiaTensor();
}

void applyGravitySetting(btRigidBody& object, bool useGravity) {
    if (useGravity) {
        object.setFlags(object.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
        // The flag only keeps the world from assigning its gravity when the body is added; a value
        // assigned earlier would stay, so it is zeroed as well.
        object.setFlags(object.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        object.setGravity(btVector3(0, 0, 0));
    }
}

// Turns an object into the moving one of its body. It needs its final shape by now, since the
// inertia comes from shape and mass. Clearing all collision flags drops static and kinematic; no
// trigger flag can be lost, because canDrive refuses triggers.
void makeSimulated(btRigidBody& object, const BodyRecord& body) {
    btVector3 inertia(0, 0, 0);
    object.getCollisionShape()->calculateLocalInertia(body.state.mass, inertia);
    object.setMassProps(body.state.mass, inertia);
    object.setCollisionFlags(0);
    object.setDamping(body.state.linearDamping, body.state.angularDamping);
    applyGravitySetting(object, body.state.useGravity);
    object.updateInertiaTensor();
}

}  // namespace

World::Impl::Impl(std::shared_ptr<spdlog::logger> log, const WorldSettings& settings)
    : logger(std::move(log)), sensorsOnGrid(settings.sensorsOnGrid) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&broadphaseFilter);
    // Stretch moving bounds ahead of the motion so that objects walking a little each step do
    // not leave their bounds, and so re-search the tree, every step.
    broadphase.setVelocityPrediction(kBoundsPrediction);
    // Static colliders keep their bounds until moved by hand (their bounds are refreshed then),
    // so a step recomputes only the bounds of what bodies carry. Arena scenery and the route
    // markers are most of a match's colliders.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(bt::toBt(settings.gravity));
}

// The slot maps own the objects and Bullet only borrows them, so everything is taken out first.
// Constraints go before the rigid bodies they refer to. The tag's inBullet is tested rather than
// inWorld, because a sensor is in the world but only on the grid.
World::Impl::~Impl() {
    joints.forEach([&](JointId, JointRecord& j) {
        if (j.constraint) world.removeConstraint(j.constraint.get());
    });
    colliders.forEach([&](ColliderId, ColliderRecord& c) {
        if (c.tag->inBullet) world.removeRigidBody(c.object.get());
    });
    bodies.forEach([&](BodyId, BodyRecord& b) {
        if (b.standInInWorld) world.removeRigidBody(b.standIn.get());
    });
}

btRigidBody* World::Impl::driverObject(BodyRecord& body) {
    if (body.state.type != BodyType::Dynamic) return nullptr;
    if (ColliderRecord* c = colliders.find(body.driver)) return c->object.get();
    return body.standIn.get();
}

Pose World::Impl::driverLocalPose(const BodyRecord& body) const {
    const ColliderRecord* c = colliders.find(body.driver);
    return c != nullptr ? c->localPose : Pose{};
}

Pose World::Impl::currentPose(const BodyRecord& body) const {
    if (body.state.type == BodyType::Kinematic) return body.state.pose;
    const ColliderRecord* c = colliders.find(body.driver);
    const btRigidBody* object = c != nullptr ? c->object.get() : body.standIn.get();
    if (object == nullptr) return body.state.pose;
    return bt::fromBt(object->getWorldTransform()) * driverLocalPose(body).inverse();
}

// Writes transforms only; bounds are left to the caller. The driver is normally skipped because
// Bullet moves it, and the body's pose is itself read from it.
void World::Impl::placeColliders(BodyRecord& body, const Pose& pose, bool includingDriver) {
    for (ColliderId id : body.colliders) {
        ColliderRecord* c = colliders.find(id);
        if (c == nullptr || (id == body.driver && !includingDriver)) continue;
        c->object->setWorldTransform(bt::toBt(pose * c->localPose));
    }
}

// Bullet moves only the driver of a dynamic body. Its other colliders are kinematic and would stay
// behind unless they are placed again from the driver's pose.
void World::Impl::syncFollowers() {
    bodies.forEach([&](BodyId, BodyRecord& body) {
        if (body.state.type == BodyType::Dynamic && body.state.enabled) {
            placeColliders(body, currentPose(body), false);
        }
    });
}

// Bullet reads a sphere's, capsule's or box's dimensions afresh for every test, and keeps the
// pair algorithms it chose by shape type: a new shape of the same type can replace the old one
// in place. A driver's shape also gives its body's inertia, so its body is remade instead.
bool World::Impl::reshapesInPlace(const ColliderRecord& collider,
                                  const btCollisionShape& shape) const {
    const int type = shape.getShapeType();
    const bool simple = type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE ||
                        type == BOX_SHAPE_PROXYTYPE;
    if (!simple || collider.shape.shape->getShapeType() != type) return false;
    const BodyRecord* body = bodies.find(collider.body);
    // A static collider finds no body and so passes.
    return body == nullptr || body->driver != collider.tag->collider;
}

// Every trigger is on the grid, where the sensors find it; a sensor is there alone.
void World::Impl::addObject(btRigidBody& object, bool simulated) {
    ObjectTag& tag = mutableTagOf(object);
    const bool sensor = isSensor(tag);
    if (tag.trigger && sensorsOnGrid) grid.add(object, tag, sensor);
    if (sensor) return;
    world.addRigidBody(&object);
    tag.inBullet = true;
    // Since setForceUpdateAllAabbs(false), Bullet refreshes the bounds of active objects only. A
    // carried collider that fell asleep would move while its bounds stayed behind, so everything
    // on a body is kept awake.
    if (simulated) object.forceActivationState(DISABLE_DEACTIVATION);
}

// Goes by the actual placement, not by the trigger settings, which may already have changed when
// reenter calls this. A trigger can be in both places and is then taken out of both.
void World::Impl::removeObject(btRigidBody& object) {
    ObjectTag& tag = mutableTagOf(object);
    if (TriggerGrid::holds(tag)) grid.remove(tag);
    if (tag.inBullet) world.removeRigidBody(&object);
    tag.inBullet = false;
}

bool World::Impl::isSensor(const ObjectTag& tag) const {
    return sensorsOnGrid && tag.trigger && tag.ignoresSolids;
}

void World::Impl::updateBounds(btRigidBody& object) {
    if (tagOf(&object)->inBullet) world.updateSingleAabb(&object);
}

void World::Impl::reenter(ColliderRecord& c) {
    if (!c.inWorld) return;
    removeObject(*c.object);
    addObject(*c.object, c.tag->motion != Motion::Static);
}

// Sets the object up but does not add it; the caller does that. With no body to follow, the local
// pose is used as the world pose.
void World::Impl::configureStatic(ColliderRecord& c) {
    c.tag->motion = Motion::Static;
    c.tag->touches = c.enabled;
    makeImmovable(*c.object, btCollisionObject::CF_STATIC_OBJECT | triggerFlag(*c.tag));
    c.object->setWorldTransform(bt::toBt(c.localPose));
}

void World::Impl::detachBody(BodyRecord& body) {
    // Constraints refer to the driver objects, so they go before the objects leave. They are
    // destroyed, not just removed, because the next attach may choose another driver; the joint
    // records stay, and refreshJoint builds new constraints from them.
    for (JointId id : body.joints) {
        if (JointRecord* j = joints.find(id); j != nullptr && j->constraint) {
            world.removeConstraint(j->constraint.get());
            j->constraint.reset();
        }
    }
    for (ColliderId id : body.colliders) {
        ColliderRecord* c = colliders.find(id);
        if (c != nullptr && c->inWorld) removeObject(*c->object);
        if (c != nullptr) c->inWorld = false;
    }
    if (body.standInInWorld) removeObject(*body.standIn);
    body.standInInWorld = false;
}

// Expects a detached body whose record holds the current pose and velocities, as rebuildBody
// leaves it. The driver is chosen anew each time: the first collider in the list that can drive,
// whether or not it is enabled.
void World::Impl::attachBody(BodyId id, BodyRecord& body) {
    const Pose pose = body.state.pose;
    body.driver = ColliderId{};
    if (body.state.type == BodyType::Dynamic) {
        const auto drives = [&](ColliderId cid) {
            const ColliderRecord* c = colliders.find(cid);
            return c != nullptr && canDrive(*c);
        };
        const auto it = std::find_if(body.colliders.begin(), body.colliders.end(), drives);
        if (it != body.colliders.end()) body.driver = *it;
    }
    for (ColliderId cid : body.colliders) {
        ColliderRecord* found = colliders.find(cid);
        if (found == nullptr) continue;
        ColliderRecord& c = *found;
        const bool isDriver = cid == body.driver;
        c.tag->body = id;
        c.tag->motion = isDriver ? Motion::Dynamic : Motion::Kinematic;
        c.tag->touches = c.enabled;
        c.tag->jointed = !body.joints.empty();
        if (isDriver) {
            makeSimulated(*c.object, body);
        } else {
            makeImmovable(*c.object, btCollisionObject::CF_KINEMATIC_OBJECT | triggerFlag(*c.tag));
        }
        c.object->setCenterOfMassTransform(bt::toBt(pose * c.localPose));
        // A disabled driver stays in the world, since it is what moves the body; its touches flag
        // is false. Other disabled colliders are left out, and a disabled body adds none.
        c.inWorld = body.state.enabled && (c.enabled || isDriver);
        if (c.inWorld) addObject(*c.object, true);
    }
    btRigidBody* driver = driverObject(body);
    if (body.state.type == BodyType::Dynamic && body.driver.isNull()) {
        // Made on first need and then kept in the record, so a body that loses and regains its
        // driver can use it again. It sits at the body's own pose and is marked as touching
        // nothing.
        if (!body.standIn) {
            body.standIn = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &standInShape));
            body.standInTag = std::make_unique<ObjectTag>();
            body.standInTag->touches = false;
            body.standIn->setUserPointer(body.standInTag.get());
        }
        body.standInTag->body = id;
        driver = body.standIn.get();
        makeSimulated(*driver, body);
        driver->setCenterOfMassTransform(bt::toBt(pose));
        body.standInInWorld = body.state.enabled;
        if (body.standInInWorld) addObject(*driver, true);
    }
    if (body.state.type == BodyType::Dynamic) {
        driver->setLinearVelocity(bt::toBt(body.state.linearVelocity));
        driver->setAngularVelocity(bt::toBt(body.state.angularVelocity));
    }
}

void World::Impl::captureMotion(BodyRecord& body) {
    const btRigidBody* moving = driverObject(body);
    if (moving == nullptr && body.state.type == BodyType::Kinematic && !body.colliders.empty()) {
        // Bullet derives a kinematic object's velocity from its last move.
        if (const ColliderRecord* first = colliders.find(body.colliders.front())) {
            moving = first->object.get();
        }
    }
    // Without an object to read, as for a kinematic body with no colliders, the recorded
    // velocities stand.
    if (moving == nullptr) return;
    body.state.linearVelocity = bt::fromBt(moving->getLinearVelocity());
    body.state.angularVelocity = bt::fromBt(moving->getAngularVelocity());
}

void World::Impl::rebuildBody(BodyId id, const std::function<void(BodyRecord&)>& change) {
    BodyRecord* body = bodies.find(id);
    if (body == nullptr) return;
    // Read pose and motion through the old mapping before the change invalidates it.
    body->state.pose = currentPose(*body);
    captureMotion(*body);
    detachBody(*body);
    // Runs while Bullet holds nothing of the body, so it may swap shapes or erase colliders. It
    // must not destroy the body itself, because the record pointer is used again right after.
    if (change) change(*body);
    attachBody(id, *body);
    // Detaching destroyed the constraints, and new ones need the driver that attachBody has just
    // chosen, so the joints come last.
    for (JointId jid : body->joints) {
        if (JointRecord* j = joints.find(jid)) refreshJoint(*j);
    }
    aabbsStale = true;
}

void World::Impl::refreshJoint(JointRecord& joint) {
    if (joint.constraint) {
        world.removeConstraint(joint.constraint.get());
        joint.constraint.reset();
    }
    BodyRecord* parent = bodies.find(joint.def.parent);
    BodyRecord* child = bodies.find(joint.def.child);
    if (!joint.enabled || parent == nullptr || child == nullptr) return;
    const auto active = [](const BodyRecord& b) {
        return b.state.enabled && b.state.type == BodyType::Dynamic;
    };
    // Both ends must be enabled and dynamic. Otherwise the joint simply has no constraint, and it
    // gets one when a later rebuild of either body calls this again.
    if (!active(*parent) || !active(*child)) return;
    // Bullet measures a constraint's frames from its rigid bodies, which sit at the drivers'
    // places. A frame at x = 3 in the parent, whose driver has local x = 2, becomes 1.
    const Pose inParentDriver = driverLocalPose(*parent).inverse() * joint.frameInParent;
    const Pose inChildDriver = driverLocalPose(*child).inverse() * joint.frameInChild;
    joint.constraint =
        std::make_unique<btConeTwistConstraint>(*driverObject(*parent), *driverObject(*child),
                                                bt::toBt(inParentDriver), bt::toBt(inChildDriver));
    joint.constraint->setLimit(joint.def.swingSpan1, joint.def.swingSpan2, joint.def.twistSpan);
    // False means Bullet does not itself suppress collisions between the two bodies; that is left
    // to the pair filter and its jointed set.
    world.addConstraint(joint.constraint.get(), false);
}

void World::Impl::reinsertAll() {
    // Bullet only proposes pairs when objects enter the broadphase or move, so a changed filter
    // needs every object re-entered.
    colliders.forEach([&](ColliderId, ColliderRecord& c) { reenter(c); });
    layersChanged = false;
}

void World::Impl::endContactsOf(ColliderId id) {
    // The ends are appended to events, where takeContactEvents picks them up, so they are reported
    // even though the collider may be erased right after.
    tracker.endContactsOf(id, events);
}

void World::Impl::endContactsOf(const BodyRecord& body) {
    for (ColliderId id : body.colliders) endContactsOf(id);
}

}  // namespace physics
