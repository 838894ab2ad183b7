// Ray casts, sphere casts and overlap tests.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <LinearMath/btAabbUtil2.h>
#include <glm/geometric.hpp>

#include "bullet_convert.hpp"
#include "world_impl.hpp"

namespace physics {
namespace {

// An object without a tag is refused before the tag is read. Queries reach this test in two ways:
// Bullet asks it through needsCollision while it walks its broadphase, and the sensor loops call
// it themselves.
bool accepts(const QueryFilter& filter, const ObjectTag* tag) {
    return tag != nullptr && tag->touches && !tag->collider.isNull() &&
           (filter.includeTriggers || !tag->trigger) && (filter.layers & layerBit(tag->layer)) != 0;
}

bool accepts(const QueryFilter& filter, const btBroadphaseProxy* proxy) {
    return accepts(filter, tagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
}

struct Bounds {
    btVector3 lo;
    btVector3 hi;
};

// Computed from the shape and the current transform, not read from the broadphase, so it is right
// even for an object whose stored bounds lag or that has none.
Bounds boundsOf(const btCollisionObject& object) {
    Bounds b;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), b.lo, b.hi);
    return b;
}

// Reads the tag unchecked, so the object must already have passed accepts; the ray, sweep and
// overlap paths all filter before they get here.
Hit hitOn(const btCollisionObject* object, const glm::vec3& point, const glm::vec3& normal,
          float distance) {
    const ObjectTag& tag = *tagOf(object);
    return Hit{tag.collider, tag.body, tag.userData, tag.trigger, point, normal, distance};
}

// Keeps, per collider, the ray hit nearest the origin (a mesh reports one per triangle).
class RayCollector final : public btCollisionWorld::RayResultCallback {
  public:
    RayCollector(const QueryFilter& filter, bool nearestOnly)
        : filter_(filter), nearestOnly_(nearestOnly) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts(filter_, proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // A normal in the shape's space is only rotated into the world; applying the full
        // transform would add the object's position to a direction.
        const btVector3 normal =
            normalInWorld
                ? r.m_hitNormalLocal
                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        auto [it, added] = nearest_.try_emplace(r.m_collisionObject, Raw{r.m_hitFraction, normal});
        // Bullet reports a mesh's triangles in no useful order, so a later hit replaces the stored
        // one only when it is nearer: fractions 0.6, 0.4, 0.5 leave 0.4.
        if (!added && r.m_hitFraction < it->second.fraction) it->second = {r.m_hitFraction, normal};
        // Shrinking the closest fraction makes Bullet skip whatever lies farther on. When all hits
        // are wanted it stays at 1, so one object's hit never hides another's.
        if (nearestOnly_) m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }

    // Sorted nearest first; a nearest-only cast keeps just the first.
    std::vector<Hit> hits(const glm::vec3& origin, const glm::vec3& ray) const {
        std::vector<Hit> out;
        const float length = glm::length(ray);
        for (const auto& [object, raw] : nearest_) {
            // Objects met before a nearer one are still in the map: after hits at 0.7 and then 0.3
            // the closest fraction is 0.3 and the first object is dropped here.
            if (nearestOnly_ && raw.fraction > m_closestHitFraction) continue;
            // Fractions run along the whole ray, so on a ray 20 long a fraction of 0.25 gives a
            // point a quarter of the way along and a distance of 5.
            out.push_back(hitOn(object, origin + ray * raw.fraction,
                                glm::normalize(bt::fromBt(raw.normal)), raw.fraction * length));
        }
        std::sort(out.begin(), out.end(),
                  [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
        // Two objects hit at exactly the same fraction both get past the check above; only one of
        // them may be returned.
        if (nearestOnly_ && out.size() > 1) out.resize(1);
        return out;
    }

  private:
    struct Raw {
        btScalar fraction;
        btVector3 normal;
    };
    QueryFilter filter_;
    bool nearestOnly_;
    std::unordered_map<const btCollisionObject*, Raw> nearest_;
};

// Every object a probe touches, once each, with one point of the touch on that object.
class OverlapCollector final : public btCollisionWorld::ContactResultCallback {
  public:
    OverlapCollector(const QueryFilter& filter, const btCollisionObject& probe)
        : filter_(filter), probe_(probe) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts(filter_, proxy); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet may hand over the pair in either order, so the probe is recognised by address,
        // and the point is then taken from the other object's side of the contact.
        const bool probeFirst = w0->getCollisionObject() == &probe_;
        const btCollisionObject* other =
            probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        const btVector3& point = probeFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
        // The first contact reported for an object stays; later ones are ignored, so the point is
        // one of the touch and not necessarily the deepest.
        touched_.try_emplace(other, point);
        return 0;
    }

    const std::unordered_map<const btCollisionObject*, btVector3>& touched() const {
        return touched_;
    }

  private:
    QueryFilter filter_;
    const btCollisionObject& probe_;
    std::unordered_map<const btCollisionObject*, btVector3> touched_;
};

// Needs a unit direction, since the dot product is used as the cosine of the angle. For (1, 0, 0)
// the cosine is 0, the angle a quarter turn and the axis (0, 0, -1), which carries up onto +X.
glm::quat rotationFromUpTo(const glm::vec3& direction) {
    const glm::vec3 up{0.0f, 1.0f, 0.0f};
    const float c = glm::dot(up, direction);
    // Near parallel or opposite to up, the cross product shrinks towards zero and cannot be
    // normalised. Parallel needs no turn; for opposite, a half turn about X serves, as would one
    // about any horizontal axis.
    if (c > 0.99999f) return glm::quat{1.0f, 0.0f, 0.0f, 0.0f};
    if (c < -0.99999f) return glm::angleAxis(glm::pi<float>(), glm::vec3{1.0f, 0.0f, 0.0f});
    return glm::angleAxis(std::acos(c), glm::normalize(glm::cross(up, direction)));
}

// Keeps glm::normalize from dividing by zero or spreading NaN. A vector so long that its squared
// length overflows is refused too.
bool isUsableDirection(const glm::vec3& d) {
    const float len = glm::length(d);
    return std::isfinite(len) && len > 1e-6f;
}

// Distance along the sweep at which the sphere first touches `object`, or 0 when the sweep
// reports no later touch (it starts inside).
std::optional<Hit> sweepDistance(const btCollisionObject* object, const glm::vec3& origin,
                                 float radius, const glm::vec3& direction, float length) {
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), bt::toBt(origin));
    const btTransform to(btQuaternion::getIdentity(), bt::toBt(origin + direction * length));
    btCollisionWorld::ClosestConvexResultCallback result(from.getOrigin(), to.getOrigin());
    // This tests one object directly and never asks needsCollision, so the filter must have been
    // applied beforehand.
    btCollisionWorld::objectQuerySingle(&sphere, from, to, const_cast<btCollisionObject*>(object),
                                        object->getCollisionShape(), object->getWorldTransform(),
                                        result, 0.0f);
    // An empty result does not mean the object is missed: sphereCastAll then reports it at
    // distance 0 with the contact point it already has.
    if (!result.hasHit() || result.m_closestHitFraction <= 0.0f) return std::nullopt;
    // The distance is how far the sphere's centre travels, while the point lies on the touched
    // surface: a sphere of radius 1 heading for a wall 10 away reports about 9.
    return hitOn(object, bt::fromBt(result.m_hitPointWorld), bt::fromBt(result.m_hitNormalWorld),
                 result.m_closestHitFraction * length);
}

}  // namespace

void World::Impl::refreshAabbs() {
    if (layersChanged) reinsertAll();
    // A step leaves the bounds stale, so the first query after it pays for the update. Without it
    // the broadphase would cull moved bodies by their old boxes.
    if (!aabbsStale) return;
    world.updateAabbs();
    aabbsStale = false;
}

// Far enough to pass everything a query may find: what Bullet holds and, when triggers count,
// the sensors.
float World::Impl::reachFrom(const glm::vec3& origin, bool triggers) {
    btVector3 lo;
    btVector3 hi;
    broadphase.getBroadphaseAabb(lo, hi);
    if (triggers) {
        grid.forEachSensor([&](const btCollisionObject& sensor) {
            const Bounds b = boundsOf(sensor);
            lo.setMin(b.lo);
            hi.setMax(b.hi);
        });
    }
    float reach = 1.0f;
    // Each bit of the corner number picks the high or low side of one axis: 5 is binary 101, so
    // high x, low y, high z. The farthest corner bounds the distance to the whole box, also from
    // an origin outside it. From the centre of a box reaching 10 each way it is 17.3 away, giving
    // a reach of 18.3.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p{(corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                          (corner & 4) ? hi.z() : lo.z()};
        reach = std::max(reach, glm::length(p - origin) + 1.0f);
    }
    return reach;
}

std::vector<Hit> World::Impl::castRay(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance, const QueryFilter& filter,
                                      bool nearestOnly) {
    // Written as a negated comparison so that a NaN distance is refused as well; infinity passes
    // and is cut to a finite length below.
    if (!isUsableDirection(direction) || !(maxDistance > 0.0f)) return {};
    refreshAabbs();
    const glm::vec3 ray = glm::normalize(direction) *
                          std::min(maxDistance, reachFrom(origin, filter.includeTriggers));
    RayCollector collector(filter, nearestOnly);
    world.rayTest(bt::toBt(origin), bt::toBt(origin + ray), collector);
    // Both passes share the same end points and collector, so their fractions compare directly,
    // and in a nearest-only cast a solid already found limits the search among sensors.
    castRayOnSensors(bt::toBt(origin), bt::toBt(origin + ray), filter, collector);
    return collector.hits(origin, ray);
}

void World::Impl::castRayOnSensors(const btVector3& from, const btVector3& to,
                                   const QueryFilter& filter,
                                   btCollisionWorld::RayResultCallback& collector) {
    if (!filter.includeTriggers) return;
    const btTransform start(btQuaternion::getIdentity(), from);
    const btTransform end(btQuaternion::getIdentity(), to);
    grid.forEachSensor([&](const btCollisionObject& sensor) {
        // rayTestSingle does not ask the collector's needsCollision, so the filter is applied by
        // hand.
        if (!accepts(filter, tagOf(&sensor))) return;
        const Bounds b = boundsOf(sensor);
        // Goes in as the limit of the box test, 1 being the full segment, and comes out as the
        // entry fraction. Only the yes or no is used; the exact test follows.
        btScalar along = 1;
        btVector3 normal;
        if (!btRayAabb(from, to, b.lo, b.hi, along, normal)) return;
        btCollisionWorld::rayTestSingle(start, end, const_cast<btCollisionObject*>(&sensor),
                                        sensor.getCollisionShape(), sensor.getWorldTransform(),
                                        collector);
    });
}

// Only sensors whose own bounds meet the probe's are tested: Bullet's contact test reports
// convex shapes a little apart too, as far as their margins reach.
void World::Impl::probeSensors(btCollisionObject& probe, const QueryFilter& filter,
                               btCollisionWorld::ContactResultCallback& collector) {
    if (!filter.includeTriggers) return;
    const Bounds p = boundsOf(probe);
    grid.forEachSensor([&](const btCollisionObject& sensor) {
        // contactPairTest does not consult needsCollision either, so a sensor the filter excludes
        // must be stopped here.
        if (!accepts(filter, tagOf(&sensor))) return;
        const Bounds b = boundsOf(sensor);
        if (!TestAabbAgainstAabb2(p.lo, p.hi, b.lo, b.hi)) return;
        world.contactPairTest(&probe, const_cast<btCollisionObject*>(&sensor), collector);
    });
}

std::optional<Hit> World::raycast(const glm::vec3& origin, const glm::vec3& direction,
                                  float maxDistance, const QueryFilter& filter) const {
    std::vector<Hit> hits = impl_->castRay(origin, direction, maxDistance, filter, true);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<Hit> World::raycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                   float maxDistance, const QueryFilter& filter) const {
    return impl_->castRay(origin, direction, maxDistance, filter, false);
}

std::vector<Hit> World::sphereCastAll(const glm::vec3& origin, float radius,
                                      const glm::vec3& direction, const QueryFilter& filter) const {
    // An infinite radius would make the capsule and its transform infinite; NaN fails the first
    // comparison.
    if (!isUsableDirection(direction) || !(radius > 0.0f) || !std::isfinite(radius)) return {};
    impl_->refreshAabbs();
    // The region a sphere sweeps without end is a capsule reaching past everything in the
    // world: one contact test against it finds every collider, those at the start included.
    const glm::vec3 dir = glm::normalize(direction);
    const float length = impl_->reachFrom(origin, filter.includeTriggers) + radius;
    btCapsuleShape region(radius, length);
    btCollisionObject probe;
    probe.setCollisionShape(&region);
    // A btCapsuleShape lies along Y and its height is the distance between the cap centres, so it
    // is turned onto the direction and centred halfway. With length 20 the centre is 10 along, one
    // cap sits exactly on the starting sphere and the other 20 away.
    probe.setWorldTransform(bt::toBt(Pose{origin + dir * (0.5f * length), rotationFromUpTo(dir)}));
    OverlapCollector collector(filter, probe);
    impl_->world.contactTest(&probe, collector);
    impl_->probeSensors(probe, filter, collector);

    std::vector<Hit> hits;
    for (const auto& [object, point] : collector.touched()) {
        std::optional<Hit> swept = sweepDistance(object, origin, radius, dir, length);
        // The capsule test alone decides which objects are reported; the sweep only refines
        // distance, point and normal. Without a later touch the normal faces back along the cast.
        hits.push_back(swept ? *swept : hitOn(object, bt::fromBt(point), -dir, 0.0f));
    }
    // The touched objects come from an unordered map, so nearest first has to be established here.
    std::sort(hits.begin(), hits.end(),
              [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
    return hits;
}

std::vector<ColliderId> World::overlapSphere(const glm::vec3& center, float radius,
                                             const QueryFilter& filter) const {
    if (!(radius > 0.0f) || !std::isfinite(radius)) return {};
    impl_->refreshAabbs();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt::toBt(center)));
    OverlapCollector collector(filter, probe);
    impl_->world.contactTest(&probe, collector);
    impl_->probeSensors(probe, filter, collector);
    std::vector<ColliderId> found;
    // The tag needs no null check, because both passes collected only objects that accepts let
    // through. Each collision object is a key once, in the map's arbitrary order.
    for (const auto& entry : collector.touched()) found.push_back(tagOf(entry.first)->collider);
    return found;
}

}  // namespace physics
