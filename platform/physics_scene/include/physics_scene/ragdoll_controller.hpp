#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anim/pose.hpp"
#include "anim/skeleton.hpp"
#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "physics/pose.hpp"
#include "physics/ragdoll.hpp"

namespace anim {
class Animator;
}

namespace physics {

class Collider;
class PhysicsSystem;
class Rigidbody;

// One muscle of a ragdoll controller: the scene object that stands for a bone, its body and
// its collider, as they are at the time of the call (a pointer is null once its part is gone).
struct Muscle {
    engine::GameObject* object = nullptr;
    Rigidbody* rigidbody = nullptr;
    Collider* collider = nullptr;  // null when the muscle object carries none
    int bone = -1;                 // in the animator's skeleton
    int parent = -1;               // muscle index, -1 for the root muscle
};

// Where a muscle is, for drawing it.
struct MusclePose {
    Pose bone;   // the bone's frame, as simulated or placed
    Pose shape;  // the collider's centre and axis (Y along a capsule)
};

// A physics puppet of the object's animated skeleton: one muscle per bone, in the skeleton's
// order (or the order named in "muscles"), each a child object with a Rigidbody, a collider and
// a joint to its parent muscle. A child object already named after a bone is used as that
// bone's muscle, with the Rigidbody and collider it brings; missing ones are made from the
// skeleton's proportions, on the controller's layer and with its tag.
//
// Modes: kinematic muscles sit exactly on the animated pose; active muscles are simulated and
// pulled toward it with a strength set by each muscle's pin weight (toward its place in the
// world) and muscle weight (toward its angle to its parent), both 0..1; disabled muscles are out
// of the simulation and cost nothing. The pose comes from the Animator named in "animator", else
// the one on this object, above or below it; without one, the skeleton's rest pose on the
// controller's object is held.
//
// Data fields: "mode" ("active", "kinematic", "disabled"), "pinWeight" and "muscleWeight" (for
// every muscle), "muscles" (bone names, parents before children), "mass" (of the whole puppet,
// shared out by volume among the muscles it makes), "animator".
class RagdollController final : public engine::Component {
  public:
    static void registerType(engine::Registry& registry);

    [[nodiscard]] RagdollMode mode() const { return mode_; }
    void setMode(RagdollMode mode);
    // The bones to make muscles of, as the "muscles" field; only before the controller wakes
    // (add it to an inactive object), later calls are refused with a log line.
    void setMuscleBones(std::vector<std::string> boneNames);

    [[nodiscard]] std::size_t muscleCount() const { return muscles_.size(); }
    // All pointers null for an index out of range.
    [[nodiscard]] Muscle muscle(std::size_t index) const;
    // The muscle of a bone by name, or -1.
    [[nodiscard]] int muscleIndex(std::string_view boneName) const;
    [[nodiscard]] MusclePose musclePose(std::size_t index) const;
    // Simulated with nothing but its pins holding it up: it falls as its joints let it.
    [[nodiscard]] bool limp() const;

    // Weights are clamped into 0..1; an index out of range reads 0 and sets nothing.
    [[nodiscard]] float pinWeight(std::size_t muscle) const;
    void setPinWeight(std::size_t muscle, float weight);
    [[nodiscard]] float muscleWeight(std::size_t muscle) const;
    void setMuscleWeight(std::size_t muscle, float weight);
    void setPinWeightAll(float weight);
    void setMuscleWeightAll(float weight);

    void awake() override;
    void onEnable() override;
    void onDestroy() override;

    // Called by the PhysicsSystem before each step: the animated pose becomes the target.
    void prepareStep(float dt);

  private:
    struct Slot {
        engine::Ref<engine::GameObject> object;
        engine::Ref<Rigidbody> rigidbody;
        engine::Ref<Collider> collider;
        int bone = -1;
        int parent = -1;
    };

    bool build();
    engine::GameObject& muscleObject(const std::string& boneName, bool& made);
    void readTarget();
    [[nodiscard]] const engine::Transform& poseSource() const;

    RagdollMode mode_ = RagdollMode::Kinematic;
    float pinWeight_ = 1.0f;
    float muscleWeight_ = 1.0f;
    std::vector<std::string> muscleNames_;
    float mass_ = 50.0f;
    engine::Ref<anim::Animator> animator_;

    PhysicsSystem* system_ = nullptr;
    std::optional<anim::Skeleton> skeleton_;
    anim::ModelPose restModel_;
    std::vector<Slot> muscles_;
    std::vector<Pose> target_;
    std::unique_ptr<Ragdoll> ragdoll_;
    float builtScale_ = 1.0f;
};

}  // namespace physics
