// One simulation step and the contacts it leaves behind.
#include <cassert>
#include <cmath>

#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "trigger_overlap.hpp"
#include "world_impl.hpp"

namespace physics {
namespace {

// Resting solids hover within Bullet's contact margin; triggers count only real overlap.
constexpr float kCollisionSlop = 0.01f;
constexpr float kTriggerSlop = 0.0f;

bool anyPointWithin(const btPersistentManifold& manifold, float distance) {
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        if (manifold.getContactPoint(i).getDistance() <= distance) return true;
    }
    return false;
}

// Most trigger pairs are two spheres, which need no more than this.
bool spheresTouch(const btSphereShape& a, const btTransform& ta, const btSphereShape& b,
                  const btTransform& tb) {
    const btScalar reach = a.getRadius() + b.getRadius();
    return ta.getOrigin().distance2(tb.getOrigin()) <= reach * reach;
}

// Bullet's own test for shapes the closed form does not cover: touching, not just near.
struct AnyTouch final : btCollisionWorld::ContactResultCallback {
    bool touched = false;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (point.getDistance() <= kTriggerSlop) touched = true;
        return 0;
    }
};

}  // namespace

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
        if (body == nullptr || body->getActivationState() == ISLAND_SLEEPING ||
            !body->isKinematicObject()) {
            continue;
        }
        if (body->hasContactResponse()) {
            body->saveKinematicState(timeStep);
        } else {
            body->setInterpolationWorldTransform(body->getWorldTransform());
        }
    }
}

void World::Impl::step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    if (layersChanged) reinsertAll();
    syncFollowers();
    findGridTouches();
    dispatcher.clearClosedFormTouches();
    world.stepSimulation(dt, 0, dt);
    syncFollowers();
    // Bullet refreshes bounds at the start of a step, so moved bodies' bounds now lag behind.
    aabbsStale = true;
    touchingPairs(touching);
    tracker.update(touching, events);
}

void World::Impl::findGridTouches() {
    gridTouches.clear();
    if (!sensorsOnGrid) return;
    grid.nearPairs(findTag, gridNear);
    for (const auto& [a, b] : gridNear) {
        if (pairFilter.mayTouch(*tagOf(a), *tagOf(b)) && triggersTouch(*a, *b))
            gridTouches.emplace_back(a, b);
    }
}

bool World::Impl::triggersTouch(const btCollisionObject& a, const btCollisionObject& b) {
    const btCollisionShape& sa = *a.getCollisionShape();
    const btCollisionShape& sb = *b.getCollisionShape();
    if (sa.getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
        sb.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        return spheresTouch(static_cast<const btSphereShape&>(sa), a.getWorldTransform(),
                            static_cast<const btSphereShape&>(sb), b.getWorldTransform());
    }
    if (hasClosedFormTest(sa, sb)) {
        return shapesTouch(sa, a.getWorldTransform(), sb, b.getWorldTransform()).value_or(false);
    }
    AnyTouch result;
    world.contactPairTest(const_cast<btCollisionObject*>(&a), const_cast<btCollisionObject*>(&b),
                          result);
    return result.touched;
}

// Every pair Bullet holds passed the pair filter when it was made, and whatever the filter reads
// re-enters the objects when it changes (layers, groups, joints, switching off), so the pairs
// are not filtered again here.
void World::Impl::touchingPairs(std::vector<TouchingPair>& pairs) const {
    pairs.clear();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
        const ObjectTag* a = tagOf(m.getBody0());
        const ObjectTag* b = tagOf(m.getBody1());
        if (a == nullptr || b == nullptr) continue;
        assert(pairFilter.mayTouch(*a, *b));
        const bool trigger = a->trigger || b->trigger;
        if (!anyPointWithin(m, trigger ? kTriggerSlop : kCollisionSlop)) continue;
        pairs.push_back({trigger ? ContactKind::Trigger : ContactKind::Collision, a->side(),
                         b->side(), a->reportsStays || b->reportsStays});
    }
    for (const std::vector<ObjectPair>* found : {&dispatcher.closedFormTouches(), &gridTouches}) {
        for (const auto& [objectA, objectB] : *found) {
            const ObjectTag* a = tagOf(objectA);
            const ObjectTag* b = tagOf(objectB);
            if (a == nullptr || b == nullptr) continue;
            assert(pairFilter.mayTouch(*a, *b));
            pairs.push_back(
                {ContactKind::Trigger, a->side(), b->side(), a->reportsStays || b->reportsStays});
        }
    }
}

}  // namespace physics
