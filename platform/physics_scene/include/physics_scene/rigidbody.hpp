#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "physics/ids.hpp"
#include "physics/pose.hpp"

namespace physics {

class Collider;
class PhysicsSystem;

// How addForce changes a body's motion: Force and Acceleration act over one physics step,
// Impulse and VelocityChange at once; Force and Impulse are divided by the mass.
enum class ForceMode : std::uint8_t { Force, Acceleration, Impulse, VelocityChange };

// A simulated body for its object and the colliders on it and below it (down to the next
// Rigidbody). A kinematic body follows its transform at every physics step and pushes dynamic
// bodies aside; a dynamic body is moved by the simulation, its pose written to the transform
// after each step, and moving its transform by hand teleports it. The body is in the
// simulation while its object is active.
//
// Data fields: "isKinematic", "useGravity", "mass", "velocity", "angularVelocity",
// "detectCollisions", "drag", "angularDrag".
class Rigidbody final : public engine::Component {
  public:
    static void registerType(engine::Registry& registry);

    [[nodiscard]] bool isKinematic() const;
    void setIsKinematic(bool kinematic);
    [[nodiscard]] bool useGravity() const;
    void setUseGravity(bool useGravity);
    [[nodiscard]] float mass() const;
    // Ignored unless above 0.
    void setMass(float mass);
    // World units per second; a kinematic body reads the speed it was last moved at.
    [[nodiscard]] glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& velocity);
    [[nodiscard]] glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& velocity);
    // Applied at the next physics step; ignored by kinematic bodies.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // Off: the body moves on but its colliders touch nothing (their contacts end).
    [[nodiscard]] bool detectCollisions() const { return detectCollisions_; }
    void setDetectCollisions(bool detect);

    // The world body; null until the component (or one of its colliders) is first enabled.
    [[nodiscard]] BodyId id() const { return id_; }
    // The body's pose as simulated or placed, as of the last physics step.
    [[nodiscard]] Pose pose() const;
    // The colliders that move with this body.
    [[nodiscard]] const std::vector<Collider*>& colliders() const { return colliders_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class PhysicsSystem;
    friend class RagdollController;

    bool isKinematic_ = false;
    bool useGravity_ = true;
    float mass_ = 1.0f;
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    bool detectCollisions_ = true;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;

    // Kept by the PhysicsSystem.
    PhysicsSystem* system_ = nullptr;
    BodyId id_;
    bool registered_ = false;
    // Placed by a ragdoll rather than by its transform, which only receives the pose.
    bool driven_ = false;
    // The transform pose last read or written, to notice moves made by others.
    Pose synced_;
    glm::vec3 pendingVelocity_{0.0f};
    std::vector<Collider*> colliders_;
};

}  // namespace physics
