#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

#include "physics/collider_def.hpp"
#include "physics/contact_event.hpp"
#include "physics/ids.hpp"
#include "physics/layer_matrix.hpp"

namespace physics {

enum class Motion : std::uint8_t { Static, Kinematic, Dynamic };

// What the filters need to know of one Bullet object, reached through its user pointer. Kept up
// to date by the world whenever a collider or its body changes.
struct ObjectTag {
    ColliderId collider;  // null for the stand-in of a dynamic body without a solid collider
    BodyId body;          // null for a static collider
    std::uint64_t userData = 0;
    int layer = 0;
    ContactGroups groups;
    bool trigger = false;
    bool ignoresSolids = false;  // a trigger that touches other triggers only
    bool touches = true;         // false while disabled, and always for a stand-in
    bool jointed = false;        // the body has joints, so the joint table must be asked
    bool reportsStays = true;    // a trigger contact gets stay events unless both sides decline
    // Touches onlyPartner alone (and nothing while that is null or gone).
    bool exclusive = false;
    ColliderId onlyPartner;
    Motion motion = Motion::Static;
    // Where the world keeps the object: in Bullet's broadphase, on the trigger grid (its place
    // there, or -1), or both.
    bool inBullet = false;
    int gridSlot = -1;

    [[nodiscard]] ContactSide side() const { return {collider, body, userData, trigger}; }
};

[[nodiscard]] const ObjectTag* tagOf(const btCollisionObject* object);
// For the world, which keeps the tags; the object must have one.
[[nodiscard]] ObjectTag& mutableTagOf(btCollisionObject& object);

// Counts the joints between each pair of bodies: jointed bodies never touch.
class JointedBodies {
  public:
    void add(BodyId a, BodyId b) { ++counts_[keyOf(a, b)]; }
    void remove(BodyId a, BodyId b);
    [[nodiscard]] bool contains(BodyId a, BodyId b) const {
        return counts_.count(keyOf(a, b)) != 0;
    }

  private:
    static std::uint64_t keyOf(BodyId a, BodyId b);
    std::unordered_map<std::uint64_t, int> counts_;
};

// Whether two colliders may touch: switched-on layers, different bodies, not jointed, and the
// touch can matter (a trigger is involved or one side is simulated). Decides which pairs the
// broadphase keeps and which the narrowphase runs.
class PairFilter {
  public:
    PairFilter(const LayerMatrix& layers, const JointedBodies& joints)
        : layers_(layers), joints_(joints) {}
    [[nodiscard]] bool mayTouch(const ObjectTag& a, const ObjectTag& b) const;

  private:
    const LayerMatrix& layers_;
    const JointedBodies& joints_;
};

// Whether the solver pushes the two apart.
[[nodiscard]] bool needsResponse(const ObjectTag& a, const ObjectTag& b);

// Replaces Bullet's group/mask test with the pair filter.
class BroadphaseFilter final : public btOverlapFilterCallback {
  public:
    explicit BroadphaseFilter(const PairFilter& filter) : filter_(filter) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

  private:
    const PairFilter& filter_;
};

using ObjectPair = std::pair<const btCollisionObject*, const btCollisionObject*>;

// Bullet's own test also asks whether the objects are awake; every pair that reaches it has
// passed the broadphase filter, which is re-run whenever a filtered property changes.
//
// Trigger pairs whose shapes have a closed-form overlap test skip Bullet's narrowphase: they get
// no manifold, and the pairs found touching are listed instead.
class FilteringDispatcher final : public btCollisionDispatcher {
  public:
    explicit FilteringDispatcher(btCollisionConfiguration* config);
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override;

    // Trigger pairs found touching by the closed-form test since the last clear.
    [[nodiscard]] const std::vector<ObjectPair>& closedFormTouches() const { return touches_; }
    void clearClosedFormTouches() { touches_.clear(); }

  private:
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    std::vector<ObjectPair> touches_;
};

}  // namespace physics
