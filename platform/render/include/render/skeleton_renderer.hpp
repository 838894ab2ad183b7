#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "anim/humanoid.hpp"
#include "engine/ref.hpp"
#include "render/material.hpp"
#include "render/renderer.hpp"

namespace engine {
class GameObject;
}
namespace anim {
class Animator;
}

namespace render {

struct Surface;

// World placements of a humanoid's bones, in anim::HumanoidBone order.
struct HumanoidPose {
    std::array<glm::vec3, anim::kHumanoidBoneCount> positions{};
    std::array<glm::quat, anim::kHumanoidBoneCount> rotations{};
};

// Something other than the animator that may place a skeleton's bones this frame (a ragdoll
// whose bodies are simulated). `pose` arrives holding the animated (or rest) pose; a source
// that moves bones returns true, which ends the asking. Sources are asked in the order they
// were added.
class HumanoidPoseSource {
  public:
    virtual ~HumanoidPoseSource() = default;
    virtual bool pose(const engine::GameObject& object, HumanoidPose& pose) const = 0;
};

// Per-device list of pose sources (device.state<HumanoidPoseSources>()).
struct HumanoidPoseSources {
    std::vector<std::unique_ptr<HumanoidPoseSource>> sources;
};

// Which material a limb wears.
enum class LimbPart : std::uint8_t { Skin, Shirt, Trousers, Shoes };

// One piece of a drawn figure: a capsule from one bone to another (or a sphere on one bone,
// `offset` along its rotation).
struct Limb {
    int from = 0;
    int to = 0;  // == from for a sphere
    float radius = 0.1f;
    LimbPart part = LimbPart::Skin;
    glm::vec3 offset{0.0f};  // in the `from` bone's frame, for spheres
};

// The humanoid figure: chunky capsules along the bones, a round head.
const std::array<Limb, 15>& humanoidLimbs();
// The same figure in fewer pieces: one capsule per limb and for the body, and the head.
const std::array<Limb, 6>& simpleHumanoidLimbs();

// A humanoid drawn from its skeleton: capsules along the bones of the Animator on its object
// (or an ancestor), or along the bodies of a pose source (a ragdoll) when one answers, so
// hits visibly sway it. Without either it stands in the rest pose. Sizes follow the object's
// scale, so minions wear the same figure smaller.
class SkeletonRenderer : public Renderer {
  public:
    // Scene data. Empty shirt, trousers and shoes materials fall back to the skin material.
    std::string material;  // skin
    std::string shirtMaterial;
    std::string trousersMaterial;
    std::string shoesMaterial;
    glm::vec4 color{1.0f};   // tint on every part
    float thickness = 1.0f;  // scales every limb's radius
    bool castShadow = true;
    std::string faceMaterial;  // the eyes' material; empty for a figure without a face
    bool eyesClosed = false;   // shut eyes are drawn as two short lines
    bool crowd = false;  // one of many small figures: drawn simpler when the quality level asks

    void awake() override;
    void collect(DrawCollector& out, const glm::mat4& localToWorld) override;

    // The pose drawn in the last collect (world space), for tests and tools.
    const HumanoidPose& lastPose() const { return pose_; }

  private:
    void collectLimbs(DrawCollector& out, std::span<const Limb> limbs,
                      std::span<const Surface> surfaces, float scale);
    void placeBones(const glm::mat4& localToWorld);
    void drawFace(DrawCollector& out, float scale);
    const anim::Animator* animator();
    MaterialId partMaterial(MaterialTable& table, LimbPart part);

    engine::Ref<anim::Animator> animator_;
    HumanoidPose pose_;
    struct ResolvedMaterial {
        std::string name;
        MaterialId id = 0;
        bool resolved = false;
    };
    std::array<ResolvedMaterial, 4> materials_{};
    ResolvedMaterial face_;
};

}  // namespace render
