/*
 * Checks that a figure is drawn where its ragdoll's bodies are, and not only where its animation
 * puts it. The fixture builds a small physics scene with a camera, the ground and one fighter.
 * Each test picks a ragdoll mode, lets run step the device and build the draw list, then compares
 * the drawn chest with the animated one.
 */
#include <gtest/gtest.h>

#include "anim/animation_system.hpp"
#include "anim/animator.hpp"
#include "desktop/ragdoll_poses.hpp"
#include "engine/device.hpp"
#include "physics_scene/physics_system.hpp"
#include "physics_scene/ragdoll_controller.hpp"
#include "physics_scene/rigidbody.hpp"
#include "physics_scene/shape_colliders.hpp"
#include "render/camera.hpp"
#include "render/camera_system.hpp"
#include "render/draw_list.hpp"
#include "render/rendering.hpp"
#include "render/skeleton_renderer.hpp"

namespace desktop {
namespace {

constexpr float kStep = 0.02f;

// A fighter figure on a ragdoll, seen by a camera, headless.
class RagdollPosesTest : public ::testing::Test {
  protected:
    RagdollPosesTest() : device(settings()) {
        anim::installAnimation(device);
        physics::installPhysics(device);
        render::installCameras(device);
        render::installRendering(device);
        installRagdollPoses(device);
        installRagdollPoses(device);  // a second time changes nothing

        engine::GameObject& camera = device.createObject("Main Camera");
        camera.setTag("MainCamera");
        camera.transform().setPosition({0, 1, -6});
        camera.addComponent<render::Camera>();
        engine::GameObject& ground = device.createObject("ground");
        // The box is 1 high and centred at -0.5, so its top lies at y = 0.
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<physics::BoxCollider>().setSize({40, 1, 40});

        engine::GameObject& fighter = device.createObject("fighter");
        fighter.setLayer(16);
        // The fighter stays inactive until all its components are added and the controller is
        // named, so that none of them starts without the others.
        fighter.setActive(false);
        animator = &fighter.addComponent<anim::Animator>();
        animator->controller = "demo";
        ragdoll = &fighter.addComponent<physics::RagdollController>();
        figure = &fighter.addComponent<render::SkeletonRenderer>();
        fighter.setActive(true);
    }

    // Static because the constructor calls it to create device, before the other members are
    // initialised.
    static engine::DeviceSettings settings() {
        engine::DeviceSettings s;
        s.name = "ragdoll";
        s.seed = 3;
        s.dataDir = BRAWL_SOURCE_DIR "/tests/desktop/data";
        return s;
    }

    void run(int frames) {
        for (int i = 0; i < frames; ++i) device.tick(kStep);
        // Built once, after the last tick, so the drawn pose and the animator's bones are compared
        // for the same moment.
        render::buildMainCameraDrawList(device, list);
    }

    // Distance between the chest as drawn and the chest as animated; it is close to zero while
    // physics leaves the pose alone.
    float chestOffset() const {
        return glm::length(figure->lastPose().positions[anim::kChest] -
                           animator->boneWorldPosition(anim::kChest));
    }

    engine::Device device;
    anim::Animator* animator = nullptr;
    physics::RagdollController* ragdoll = nullptr;
    render::SkeletonRenderer* figure = nullptr;
    render::DrawList list;
};

TEST_F(RagdollPosesTest, AKinematicRagdollLeavesTheAnimatedPose) {
    ragdoll->setMode(physics::RagdollMode::Kinematic);
    run(10);
    EXPECT_LT(chestOffset(), 1e-4f);
}

TEST_F(RagdollPosesTest, AHitVisiblySwaysAnActiveRagdoll) {
    ragdoll->setMode(physics::RagdollMode::Active);
    run(10);
    // An active ragdoll may already stray a little from its animation, so the hit is judged by how
    // much the offset grows.
    const float before = chestOffset();
    const int chest = ragdoll->muscleIndex("chest");
    ASSERT_GE(chest, 0);
    physics::Rigidbody* body = ragdoll->muscle(static_cast<std::size_t>(chest)).rigidbody;
    ASSERT_NE(body, nullptr);
    // A sideways speed of 25 would carry a free body 0.5 in one 0.02 s step, far beyond the 0.05
    // the test asks for.
    body->addForce({25.0f, 0.0f, 0.0f}, physics::ForceMode::VelocityChange);
    run(3);
    EXPECT_GT(chestOffset(), before + 0.05f) << "the drawn chest follows the pushed body";
    const glm::vec3 drawn = figure->lastPose().positions[anim::kChest];
    // Moving away from the animation is not enough: the drawn chest must also match the ragdoll's
    // own bone position.
    EXPECT_NEAR(
        glm::length(drawn - ragdoll->musclePose(static_cast<std::size_t>(chest)).bone.position),
        0.0f, 1e-4f);
}

}  // namespace
}  // namespace desktop
