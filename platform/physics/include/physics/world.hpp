#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <spdlog/logger.h>
#include <glm/vec3.hpp>

#include "physics/body_def.hpp"
#include "physics/collider_def.hpp"
#include "physics/contact_event.hpp"
#include "physics/ids.hpp"
#include "physics/joint_def.hpp"
#include "physics/layer_matrix.hpp"
#include "physics/pose.hpp"
#include "physics/query.hpp"

namespace physics {

struct WorldSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    // Triggers that ignore solids find their contacts on a grid of the world's own, outside
    // Bullet's broadphase, with the same events. Off only to compare the two.
    bool sensorsOnGrid = true;
};

// One rigid-body simulation: bodies, their colliders, joints, the layer switch, contacts and
// queries. Worlds share nothing, so several may run side by side; each is used from one thread.
//
// Bodies carry colliders; a dynamic body is simulated with the shape of its first solid
// (non-trigger, non-mesh) collider, around that collider's centre, and its other colliders
// follow it. Kinematic bodies and all their colliders go exactly where setBodyPose puts them.
//
// Contacts are found during step() and queued; read them after the step with takeContactEvents.
// Nothing is called back during a step, so a reader may create and remove objects freely.
// Calls naming a gone or null id do nothing and return a neutral value.
class World {
  public:
    explicit World(std::shared_ptr<spdlog::logger> logger, WorldSettings settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- bodies ---
    // Returns a null id, with a log line, for a definition that cannot be simulated.
    BodyId createBody(const BodyDef& def);
    // Removes the body with all its colliders and joints; their contacts end.
    void destroyBody(BodyId id);
    [[nodiscard]] bool isValid(BodyId id) const;

    [[nodiscard]] Pose bodyPose(BodyId id) const;
    // Kinematic: the new placement for the next step. Dynamic: a teleport, velocities kept.
    void setBodyPose(BodyId id, const Pose& pose);
    [[nodiscard]] glm::vec3 linearVelocity(BodyId id) const;
    [[nodiscard]] glm::vec3 angularVelocity(BodyId id) const;
    // A kinematic body reads the velocity it was last moved at; setting it moves nothing.
    void setLinearVelocity(BodyId id, const glm::vec3& velocity);
    void setAngularVelocity(BodyId id, const glm::vec3& velocity);
    [[nodiscard]] BodyType bodyType(BodyId id) const;
    // Switching keeps the pose; a body turning dynamic starts with the velocity it was moved at.
    void setBodyType(BodyId id, BodyType type);
    [[nodiscard]] bool bodyEnabled(BodyId id) const;
    // A disabled body keeps its state but is out of the simulation; its contacts end.
    void setBodyEnabled(BodyId id, bool enabled);
    void setUseGravity(BodyId id, bool useGravity);
    [[nodiscard]] bool usesGravity(BodyId id) const;
    [[nodiscard]] float mass(BodyId id) const;
    // Ignored unless mass > 0.
    void setMass(BodyId id, float mass);
    [[nodiscard]] std::uint64_t bodyUserData(BodyId id) const;
    [[nodiscard]] const std::vector<ColliderId>& bodyColliders(BodyId id) const;

    // --- colliders ---
    // Returns a null id, with a log line, for a bad shape, a bad layer or a gone body.
    ColliderId createCollider(const ColliderDef& def);
    // Its contacts end at once (the end events are queued for the next read).
    void destroyCollider(ColliderId id);
    [[nodiscard]] bool isValid(ColliderId id) const;

    [[nodiscard]] BodyId colliderBody(ColliderId id) const;
    [[nodiscard]] bool isTrigger(ColliderId id) const;
    [[nodiscard]] bool colliderEnabled(ColliderId id) const;
    // Disabling ends the collider's contacts at once; it touches nothing and is never reported by
    // queries until enabled again.
    void setColliderEnabled(ColliderId id, bool enabled);
    [[nodiscard]] int colliderLayer(ColliderId id) const;
    // Returns false, changing nothing, for a layer out of range.
    bool setColliderLayer(ColliderId id, int layer);
    [[nodiscard]] ContactGroups contactGroups(ColliderId id) const;
    // The contacts the new groups forbid end after the next step, those they allow begin then.
    void setContactGroups(ColliderId id, const ContactGroups& groups);
    [[nodiscard]] bool ignoresSolids(ColliderId id) const;
    // A trigger that ignores solids touches other triggers only (no effect on a solid). Takes
    // effect like a change of group.
    void setIgnoresSolids(ColliderId id, bool ignores);
    // Whether a trigger contact of the collider gets stay events (on unless switched off): a
    // contact whose two sides both have them off gets its begin and end only. For colliders
    // whose stays nobody reads, which are most of a crowded scene's contacts.
    // The collider touches `partner` alone, and nothing while `partner` is null or gone: a
    // sensor one other collider is meant for (a walker's own waypoint, say) is never tested
    // against the crowd around it. Takes effect like a change of group.
    void setOnlyPartner(ColliderId id, ColliderId partner);
    // Lifts the rule: the collider touches whatever its layer and groups allow.
    void clearOnlyPartner(ColliderId id);
    [[nodiscard]] bool hasOnlyPartner(ColliderId id) const;
    [[nodiscard]] bool reportsStays(ColliderId id) const;
    void setReportsStays(ColliderId id, bool reports);
    // Replaces the shape (a collider that grew, say). Its contacts carry on: those it still
    // touches after the next step stay, the others end. Returns false, with a log line and
    // changing nothing, for a bad shape.
    bool setColliderShape(ColliderId id, const Shape& shape);
    // Relative to the body, or the world pose of a static collider.
    [[nodiscard]] Pose colliderLocalPose(ColliderId id) const;
    void setColliderLocalPose(ColliderId id, const Pose& pose);
    [[nodiscard]] Pose colliderWorldPose(ColliderId id) const;
    [[nodiscard]] std::uint64_t colliderUserData(ColliderId id) const;

    // --- joints ---
    // Returns a null id, with a log line, unless both bodies exist and differ.
    JointId createJoint(const JointDef& def);
    void destroyJoint(JointId id);
    [[nodiscard]] bool isValid(JointId id) const;
    void setJointEnabled(JointId id, bool enabled);
    // Moves the joint to a new world frame, with both bodies at their current poses, as a joint
    // made afresh there would be; its bodies stay in the broadphase as they are. Ignored for an
    // unknown joint or a frame that is not finite.
    void setJointFrame(JointId id, const Pose& frame);

    // --- layers ---
    [[nodiscard]] const LayerMatrix& layerMatrix() const;
    // Takes effect for the next step and query. Returns false for a layer out of range.
    bool setLayersCollide(int a, int b, bool collides);
    void setLayerMatrix(const LayerMatrix& matrix);

    // --- simulation ---
    [[nodiscard]] glm::vec3 gravity() const;
    // The solver's passes over joints and contacts each step: 10 unless set, at least 1. Bodies
    // that something else holds in place, such as pinned ragdolls, need fewer.
    [[nodiscard]] int solverIterations() const;
    void setSolverIterations(int iterations);
    // Advances the simulation by dt seconds in one step and queues the step's contact events.
    void step(float dt);
    // Every event queued since the last call, in order; the queue is left empty.
    [[nodiscard]] std::vector<ContactEvent> takeContactEvents();
    // The same into `into` (emptied first), whose storage the queue takes over in exchange: a
    // caller that keeps one list for every step allocates nothing once it has grown.
    void takeContactEvents(std::vector<ContactEvent>& into);

    // --- queries (see the poses of the last step or the last setBodyPose, whichever is later) ---
    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

    // The nearest collider along the ray within maxDistance. `direction` need not be unit length.
    [[nodiscard]] std::optional<Hit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                             float maxDistance = kUnlimited,
                                             const QueryFilter& filter = {}) const;
    // Every collider along the ray within maxDistance, once each, nearest first.
    [[nodiscard]] std::vector<Hit> raycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance = kUnlimited,
                                              const QueryFilter& filter = {}) const;
    // Every collider a sphere touches when swept from `origin` along `direction`, without end,
    // including colliders it overlaps where it starts (distance 0); once each, nearest first.
    [[nodiscard]] std::vector<Hit> sphereCastAll(const glm::vec3& origin, float radius,
                                                 const glm::vec3& direction,
                                                 const QueryFilter& filter = {}) const;
    // Every collider touching the sphere, once each, in no particular order.
    [[nodiscard]] std::vector<ColliderId> overlapSphere(const glm::vec3& center, float radius,
                                                        const QueryFilter& filter = {}) const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace physics
