// One simulation step and the contacts it leaves behind.
#include <cassert>
#include <cmath>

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
    dispatcher.clearClosedFormTouches();
    world.stepSimulation(dt, 0, dt);
    syncFollowers();
    // Bullet refreshes bounds at the start of a step, so moved bodies' bounds now lag behind.
    aabbsStale = true;
    touchingPairs(touching);
    tracker.update(touching, events);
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
    for (const auto& [objectA, objectB] : dispatcher.closedFormTouches()) {
        const ObjectTag* a = tagOf(objectA);
        const ObjectTag* b = tagOf(objectB);
        if (a == nullptr || b == nullptr) continue;
        assert(pairFilter.mayTouch(*a, *b));
        pairs.push_back(
            {ContactKind::Trigger, a->side(), b->side(), a->reportsStays || b->reportsStays});
    }
}

}  // namespace physics
