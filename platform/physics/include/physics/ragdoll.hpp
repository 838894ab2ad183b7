#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <spdlog/logger.h>

#include "physics/ids.hpp"
#include "physics/pose.hpp"
#include "physics/shape.hpp"

namespace physics {

class World;

// One bone of a ragdoll's skeleton; it becomes one muscle: a body, a collider and, for every bone
// but the root, a joint to its parent.
struct BoneDef {
    // An earlier bone, or -1 for the root (bone 0 must be the root).
    int parent = -1;
    // The bone's world pose in the rest posture the skeleton is built in.
    Pose rest;
    // Sphere, box or capsule; meshes cannot be muscles.
    Shape shape = CapsuleShape{0.1f, 0.4f};
    // Where the collider sits in the bone's frame.
    Pose shapeOffset;
    float mass = 1.0f;
    // The joint to the parent sits at the bone's origin; this turns the bone's frame into the
    // joint's, whose X axis is the twist axis.
    glm::quat jointRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float swingSpan1 = 0.7f;  // radians
    float swingSpan2 = 0.7f;  // radians
    float twistSpan = 0.5f;   // radians
};

enum class RagdollMode : std::uint8_t {
    // Muscles are simulated and pulled toward the target pose by their weights.
    Active,
    // Muscles sit exactly on the target pose and push others without being pushed.
    Kinematic,
    // Muscles are out of the simulation and touch nothing.
    Disabled,
};

struct RagdollDef {
    std::vector<BoneDef> bones;
    int layer = 0;
    RagdollMode mode = RagdollMode::Kinematic;
    // Spring rates, in radians per second, reached at weight 1: how fast a muscle closes on its
    // target world pose (pin) and its target rotation relative to its parent (muscle).
    float pinStrength = 12.0f;
    float muscleStrength = 20.0f;
    // 1 returns without overshoot; lower values let muscles swing past their target.
    float dampingRatio = 1.0f;
    // Handed back in the muscles' contact events and query hits.
    std::uint64_t userData = 0;
};

// An active ragdoll: a puppet of muscles that follows an animated target pose as stiffly as its
// per-muscle weights say. The World must outlive it; like the World it is used from one thread.
class Ragdoll {
  public:
    // Builds every muscle: body, collider and joint. Null, with a log line, for a skeleton that
    // cannot be built.
    static std::unique_ptr<Ragdoll> create(World& world, const RagdollDef& def,
                                           const std::shared_ptr<spdlog::logger>& logger);
    // A ragdoll over bodies made elsewhere, one per bone in bone order, each carrying its
    // colliders already: the bodies are moved to their bones' rest poses (offset by the bones'
    // shapeOffset) and joined; shapes and masses of the definition are not used. The bodies stay
    // their maker's and outlive the ragdoll, which removes only its joints. Null, with a log
    // line, for a bad skeleton or a count or body that does not fit.
    static std::unique_ptr<Ragdoll> bind(World& world, const RagdollDef& def,
                                         std::span<const BodyId> bodies,
                                         const std::shared_ptr<spdlog::logger>& logger);
    ~Ragdoll();
    Ragdoll(const Ragdoll&) = delete;
    Ragdoll& operator=(const Ragdoll&) = delete;

    [[nodiscard]] RagdollMode mode() const { return mode_; }
    void setMode(RagdollMode mode);

    // Muscles are in bone order.
    [[nodiscard]] std::size_t muscleCount() const { return muscles_.size(); }
    // Weights are 0..1 and clamped into it; an index out of range reads 0 and sets nothing.
    [[nodiscard]] float pinWeight(std::size_t muscle) const;
    void setPinWeight(std::size_t muscle, float weight);
    [[nodiscard]] float muscleWeight(std::size_t muscle) const;
    void setMuscleWeight(std::size_t muscle, float weight);

    // The animated pose, one world pose per bone in bone order. Returns false, keeping the old
    // target, when the count is wrong.
    bool setTargetPose(std::span<const Pose> bones);
    // Prepares the muscles for the coming World::step(dt): kinematic muscles are placed on the
    // target, active ones given the velocities that pull them toward it. Call before every step.
    void update(float dt);
    // Puts every muscle on the target at rest, whatever the mode: for a puppet that was out of
    // the simulation while its character moved on.
    void snapToTarget();
    // Rebuilds the joints around the target pose, for a skeleton whose proportions changed
    // (a character that grew). The muscles are snapped to the target first.
    void rejoinAtTarget();

    // Where the bone is now, as simulated (or placed).
    [[nodiscard]] Pose bonePose(std::size_t muscle) const;
    // For switching layers, colliders and velocities of single muscles; null when out of range.
    [[nodiscard]] BodyId muscleBody(std::size_t muscle) const;
    [[nodiscard]] ColliderId muscleCollider(std::size_t muscle) const;

  private:
    struct Muscle {
        int parent = -1;
        Pose shapeOffset;
        BodyId body;
        ColliderId collider;
        JointId joint;
        glm::quat jointRotation{1.0f, 0.0f, 0.0f, 0.0f};
        float swingSpan1 = 0.7f;
        float swingSpan2 = 0.7f;
        float twistSpan = 0.5f;
        float mass = 1.0f;
        float pinWeight = 1.0f;
        float muscleWeight = 1.0f;
        Pose target;  // of the body, not the bone
        // How fast the target moves (the walking character carries its muscles along), and
        // where it was when that was last measured.
        glm::vec3 targetVelocity{0.0f};
        glm::vec3 measuredFrom{0.0f};
    };

    Ragdoll(World& world, const RagdollDef& def, std::span<const BodyId> bound);
    void applyMode();
    // The joint's world frame for a muscle's bone pose.
    static Pose jointFrame(const Muscle& m, const Pose& bone);
    void join(std::size_t muscle, const Pose& bone);
    void placeOnTarget();
    void drive(float dt);
    void measureTargetVelocity();

    World* world_;
    bool ownsBodies_ = true;
    RagdollMode mode_ = RagdollMode::Kinematic;
    float pinStrength_;
    float muscleStrength_;
    float dampingRatio_;
    std::vector<Muscle> muscles_;
    float sinceTargetMeasured_ = 0.0f;  // simulated time since the target's velocity was taken
    bool targetMeasured_ = false;
    // The muscles' state as read at the start of a drive.
    std::vector<Pose> scratchPose_;
    std::vector<glm::vec3> scratchLinear_;
    std::vector<glm::vec3> scratchAngular_;
};

}  // namespace physics
