#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "contact_tracker.hpp"
#include "pair_filter.hpp"
#include "physics/world.hpp"
#include "shape_builder.hpp"
#include "slot_map.hpp"
#include "trigger_grid.hpp"

namespace physics {

// Every collider is one Bullet rigid body of its own: static, kinematic, or, for the first solid
// collider of a dynamic body, the simulated body itself (the body's "driver").
struct ColliderRecord {
    BodyId body;
    Pose localPose;
    BuiltShape shape;
    std::unique_ptr<ObjectTag> tag;
    std::unique_ptr<btRigidBody> object;
    bool enabled = true;
    bool inWorld = false;
    float friction = 0.5f;
    float restitution = 0.0f;
};

struct BodyRecord {
    // Its pose is authoritative while kinematic, its velocities are what a kinematic body was
    // last moved at; a dynamic body's pose and velocities live in its driver.
    BodyDef state;
    std::vector<ColliderId> colliders;
    std::vector<JointId> joints;
    // The collider simulated for a dynamic body; null while kinematic or when no collider fits.
    ColliderId driver;
    // Simulated in place of a driver when a dynamic body has no collider that can drive it.
    std::unique_ptr<ObjectTag> standInTag;
    std::unique_ptr<btRigidBody> standIn;
    bool standInInWorld = false;
};

struct JointRecord {
    JointDef def;
    Pose frameInParent;
    Pose frameInChild;
    bool enabled = true;
    std::unique_ptr<btConeTwistConstraint> constraint;
};

// Bullet works out every kinematic body's velocity from its last move, for the solids it pushes
// in contacts. Triggers push nothing (the world keeps the velocities it reports itself), so a
// kinematic trigger only has its last place kept: most kinematic bodies of a match are triggers.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  protected:
    void saveKinematicState(btScalar timeStep) override;
};

struct World::Impl {
    Impl(std::shared_ptr<spdlog::logger> log, const WorldSettings& settings);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // --- object placement (world_bodies.cpp) ---
    btRigidBody* driverObject(BodyRecord& body);
    Pose driverLocalPose(const BodyRecord& body) const;
    Pose currentPose(const BodyRecord& body) const;
    void placeColliders(BodyRecord& body, const Pose& pose, bool includingDriver);
    void syncFollowers();
    void captureMotion(BodyRecord& body);
    // Takes the body out of Bullet, applies `change` to its record, and puts it back.
    void rebuildBody(BodyId id, const std::function<void(BodyRecord&)>& change = {});
    void detachBody(BodyRecord& body);
    void attachBody(BodyId id, BodyRecord& body);
    void configureStatic(ColliderRecord& collider);
    // Whether a new shape can take the collider's place without its body being remade.
    [[nodiscard]] bool reshapesInPlace(const ColliderRecord& collider,
                                       const btCollisionShape& shape) const;
    void refreshJoint(JointRecord& joint);
    // Into Bullet, onto the trigger grid, or both, as its tag says.
    void addObject(btRigidBody& object, bool simulated);
    void removeObject(btRigidBody& object);
    [[nodiscard]] bool isSensor(const ObjectTag& tag) const;
    // Bullet keeps the bounds of its own objects only.
    void updateBounds(btRigidBody& object);
    // Re-entering the broadphase drops the pairs a changed filter forbids and finds new ones.
    void reenter(ColliderRecord& collider);
    void reinsertAll();
    void endContactsOf(ColliderId id);
    void endContactsOf(const BodyRecord& body);

    // --- stepping (world_step.cpp) ---
    void step(float dt);
    // The sensors' touches, from the grid, at the placements Bullet's own tests will see.
    void findGridTouches();
    [[nodiscard]] bool triggersTouch(const btCollisionObject& a, const btCollisionObject& b);
    // This step's touching pairs, into `pairs` (emptied first).
    void touchingPairs(std::vector<TouchingPair>& pairs) const;

    // --- queries (world_queries.cpp) ---
    void refreshAabbs();
    float reachFrom(const glm::vec3& origin, bool triggers);
    // The queries ask the sensors themselves: Bullet's broadphase does not hold them.
    void castRayOnSensors(const btVector3& from, const btVector3& to, const QueryFilter& filter,
                          btCollisionWorld::RayResultCallback& collector);
    void probeSensors(btCollisionObject& probe, const QueryFilter& filter,
                      btCollisionWorld::ContactResultCallback& collector);
    std::vector<Hit> castRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                             const QueryFilter& filter, bool nearestOnly);

    std::shared_ptr<spdlog::logger> logger;
    bool sensorsOnGrid = true;
    LayerMatrix layers;
    JointedBodies jointed;
    PairFilter pairFilter{layers, jointed};
    btSphereShape standInShape{0.05f};

    SlotMap<BodyRecord, BodyTag> bodies;
    SlotMap<ColliderRecord, ColliderTag> colliders;
    SlotMap<JointRecord, JointTag> joints;
    ContactTracker tracker;
    TriggerGrid grid;
    const TriggerGrid::FindTag findTag = [this](ColliderId id) -> const ObjectTag* {
        const ColliderRecord* c = colliders.find(id);
        return c != nullptr ? c->tag.get() : nullptr;
    };
    std::vector<ObjectPair> gridNear;     // scratch of each step
    std::vector<ObjectPair> gridTouches;  // this step's
    std::vector<TouchingPair> touching;   // scratch of each step
    std::vector<ContactEvent> events;
    bool layersChanged = false;
    bool aabbsStale = false;

    btDefaultCollisionConfiguration config;
    FilteringDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    BroadphaseFilter broadphaseFilter{pairFilter};
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

}  // namespace physics
