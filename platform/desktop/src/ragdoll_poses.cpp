/*
 * Lets an active ragdoll drive the humanoid skeleton that is drawn. installRagdollPoses registers
 * a pose source with the device; when asked, that source finds the object's ragdoll and copies its
 * muscle poses onto the matching bones, or returns false when it wrote nothing.
 */
#include "desktop/ragdoll_poses.hpp"

#include <memory>

#include "engine/device.hpp"
#include "engine/game_object.hpp"
#include "physics_scene/ragdoll_controller.hpp"
#include "render/skeleton_renderer.hpp"

namespace desktop {

namespace {

const physics::RagdollController* ragdollFor(const engine::GameObject& object) {
    // A ragdoll found through the parents wins over one among the children.
    if (const auto* own = object.getComponentInParent<physics::RagdollController>()) return own;
    return object.getComponentInChildren<physics::RagdollController>();
}

class RagdollPoseSource final : public render::HumanoidPoseSource {
  public:
    bool pose(const engine::GameObject& object, render::HumanoidPose& pose) const override {
        const physics::RagdollController* ragdoll = ragdollFor(object);
        if (!ragdoll || !ragdoll->isActiveAndEnabled() ||
            ragdoll->mode() != physics::RagdollMode::Active)
            return false;
        bool moved = false;
        for (std::size_t i = 0; i < ragdoll->muscleCount(); ++i) {
            const int bone = ragdoll->muscle(i).bone;
            // The bone number indexes the pose arrays, so muscles without a humanoid bone are
            // skipped. Bones that no muscle covers keep the values the caller passed in.
            if (bone < 0 || bone >= anim::kHumanoidBoneCount) continue;
            const physics::Pose world = ragdoll->musclePose(i).bone;
            pose.positions[static_cast<std::size_t>(bone)] = world.position;
            pose.rotations[static_cast<std::size_t>(bone)] = world.rotation;
            moved = true;
        }
        return moved;
    }
};

// Marks a device whose skeletons already ask its ragdolls.
struct RagdollPosesInstalled {};

}  // namespace

void installRagdollPoses(engine::Device& device) {
    // A second call stops here; otherwise the device would get a duplicate source.
    if (device.findState<RagdollPosesInstalled>()) return;
    device.state<RagdollPosesInstalled>();
    device.state<render::HumanoidPoseSources>().sources.push_back(
        std::make_unique<RagdollPoseSource>());
}

}  // namespace desktop
