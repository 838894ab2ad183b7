/*
 * Decides which Bullet objects may touch, going by the tag in each object's user pointer.
 * PairFilter::mayTouch() holds the rules, and BroadphaseFilter applies them when Bullet asks
 * whether to keep a pair. For kept pairs the dispatcher's near callback either tests a trigger
 * pair in closed form and lists a hit in touches_, or hands the pair to Bullet's default callback.
 * The list grows until it is cleared by the caller.
 */
#include "pair_filter.hpp"

#include <algorithm>

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <LinearMath/btAabbUtil2.h>

#include "trigger_overlap.hpp"

namespace physics {
namespace {

bool boundsOverlap(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
    return TestAabbAgainstAabb2(a.m_aabbMin, a.m_aabbMax, b.m_aabbMin, b.m_aabbMax);
}

}  // namespace

const ObjectTag* tagOf(const btCollisionObject* object) {
    return object == nullptr ? nullptr : static_cast<const ObjectTag*>(object->getUserPointer());
}

ObjectTag& mutableTagOf(btCollisionObject& object) {
    return *static_cast<ObjectTag*>(object.getUserPointer());
}

std::uint64_t JointedBodies::keyOf(BodyId a, BodyId b) {
    // Bodies 5 and 2 give 0x500000002 in either order, so both ways round reach one counter.
    const std::uint64_t lo = std::min(a.index, b.index);
    const std::uint64_t hi = std::max(a.index, b.index);
    return (hi << 32) | lo;
}

void JointedBodies::remove(BodyId a, BodyId b) {
    const auto it = counts_.find(keyOf(a, b));
    // Two bodies may share several joints: from a count of 2, the first removal leaves 1 and the
    // pair stays apart. The entry must go at 0 because contains() tests for presence, not for the
    // number.
    if (it != counts_.end() && --it->second == 0) counts_.erase(it);
}

bool PairFilter::mayTouch(const ObjectTag& a, const ObjectTag& b) const {
    if (!a.touches || !b.touches) return false;
    // Holds for triggers as well: a static trigger does not notice a static collider.
    if (a.motion == Motion::Static && b.motion == Motion::Static) return false;
    if (!a.trigger && !b.trigger && a.motion != Motion::Dynamic && b.motion != Motion::Dynamic) {
        return false;  // two solids that nothing simulates: no push and no event
    }
    if (!layers_.collides(a.layer, b.layer)) return false;
    if (!a.groups.allow(b.groups)) return false;
    if ((a.ignoresSolids && !b.trigger) || (b.ignoresSolids && !a.trigger)) return false;
    if ((a.exclusive && a.onlyPartner != b.collider) ||
        (b.exclusive && b.onlyPartner != a.collider)) {
        return false;
    }
    if (a.body.isNull() || b.body.isNull()) return true;
    if (a.body == b.body) return false;
    // The table is asked only when both flags are set, so a flag left off on either side lets a
    // jointed pair touch.
    return !(a.jointed && b.jointed && joints_.contains(a.body, b.body));
}

bool needsResponse(const ObjectTag& a, const ObjectTag& b) {
    return !a.trigger && !b.trigger && (a.motion == Motion::Dynamic || b.motion == Motion::Dynamic);
}

bool BroadphaseFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const ObjectTag* a = tagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjectTag* b = tagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    return a != nullptr && b != nullptr && filter_.mayTouch(*a, *b);
}

FilteringDispatcher::FilteringDispatcher(btCollisionConfiguration* config)
    : btCollisionDispatcher(config) {
    // Bullet takes a plain function here, so the callback is static and gets its object back by
    // casting the dispatcher argument.
    setNearCallback(&FilteringDispatcher::nearCallback);
}

void FilteringDispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                       const btDispatcherInfo& info) {
    auto& self = static_cast<FilteringDispatcher&>(dispatcher);
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const ObjectTag* ta = tagOf(a);
    const ObjectTag* tb = tagOf(b);
    // A trigger pair with a disabled side falls through to the default callback, where
    // needsCollision() refuses it.
    if (ta != nullptr && tb != nullptr && (ta->trigger || tb->trigger) && ta->touches &&
        tb->touches && hasClosedFormTest(*a->getCollisionShape(), *b->getCollisionShape())) {
        // An algorithm left from before a shape change would keep a stale manifold.
        if (pair.m_algorithm != nullptr) {
            // The memory belongs to the dispatcher, so the destructor is called by hand and the
            // block given back; the pointer is cleared so that the pair does not free it again.
            pair.m_algorithm->~btCollisionAlgorithm();
            self.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
        // Most pairs the broadphase keeps only share widened bounds: the objects' own bounds,
        // refreshed for this step, rule them out before any shape test.
        if (boundsOverlap(*pair.m_pProxy0, *pair.m_pProxy1) &&
            shapesTouch(*a->getCollisionShape(), a->getWorldTransform(), *b->getCollisionShape(),
                        b->getWorldTransform())
                .value_or(false)) {
            // These are bare pointers, usable only while both objects live.
            self.touches_.emplace_back(a, b);
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    const ObjectTag* ta = tagOf(a);
    const ObjectTag* tb = tagOf(b);
    return ta != nullptr && tb != nullptr && ta->touches && tb->touches;
}

bool FilteringDispatcher::needsResponse(const btCollisionObject* a, const btCollisionObject* b) {
    const ObjectTag* ta = tagOf(a);
    const ObjectTag* tb = tagOf(b);
    return ta != nullptr && tb != nullptr && physics::needsResponse(*ta, *tb);
}

}  // namespace physics
