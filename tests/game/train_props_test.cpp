// The small arena props on a bare device: spinners, scale compensation, upward facing,
// texture scroll, the camera shake and the self-removing effects.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "arena/arena_registration.hpp"
#include "arena/camera_shake.hpp"
#include "arena/character_beat.hpp"
#include "arena/self_removal.hpp"
#include "arena/spinners.hpp"
#include "arena/surface_props.hpp"
#include "engine/device.hpp"
#include "engine/math.hpp"
#include "fight_lab.hpp"
#include "physics_scene/collider.hpp"
#include "physics_scene/rigidbody.hpp"
#include "physics_scene/shape_colliders.hpp"
#include "render/camera.hpp"
#include "render/camera_system.hpp"
#include "render/mesh_renderer.hpp"
#include "render/rendering.hpp"

namespace game_testing {
namespace {

// Length of one tick. The checks below allow for time being rounded to whole steps of this size.
constexpr float kFrame = 1.0f / 60.0f;

// A device with nothing on it but the registered arena types. The registration runs in the
// constructor body, after the member initialiser has built the device, and before a test adds a
// component.
struct PropsDevice {
    engine::Device device{settings()};
    PropsDevice() {
        registerArenaObjects(device.registry());
        registerCameraShake(device.registry());
    }
    // Static, because it is called while the device member is still being built. The name and seed
    // are fixed, so each test starts from the same device.
    static engine::DeviceSettings settings() {
        engine::DeviceSettings s;
        s.name = "props";
        s.seed = 7;
        return s;
    }
    void run(float seconds) {
        // Adding a half rounds to the nearest frame count: 0.5 s gives 30 frames even if the
        // division comes out as 29.999, which a plain cast would cut to 29. Passing kFrame itself
        // gives one tick.
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) device.tick(kFrame);
    }
};

// Degrees of the single turn that takes a to b. The product is normalised first, because rounding
// can push its length off one and the angle is only meaningful for a unit quaternion.
float angleBetween(const glm::quat& a, const glm::quat& b) {
    return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
}

// Half a second is 30 frames. Rotate ends 5 degrees back about z, Rotate1 500 degrees back, which
// is more than a full turn and looks like 140, Rotator at 45 * 0.5 = 22.5 and spin at -30 * 0.5 =
// -15.
TEST(Props, SpinnersTurnAboutTheirOwnAxes) {
    PropsDevice p;
    auto& rotate = p.device.createObject("rotate").addComponent<Rotate>();
    auto& rotate1 = p.device.createObject("rotate1").addComponent<Rotate1>();
    auto& rotator = p.device.createObject("rotator").addComponent<Rotator>();
    rotator.rotationSpeed = 45.0f;
    auto& spinner = p.device.createObject("spin").addComponent<spin>();
    spinner.RotationSpeed = -30.0f;
    spinner.transform().setLocalRotation(engine::math::euler({90.0f, 0.0f, 0.0f}));
    // Taken before the run, since the expected result is this start pose with the turn multiplied
    // on its right, which applies the turn in the object's own frame.
    const glm::quat tilted = spinner.transform().localRotation();
    p.run(0.5f);
    const glm::vec3 z(0, 0, 1), up(0, 1, 0);
    EXPECT_LT(angleBetween(rotate.transform().localRotation(), engine::math::angleAxis(-5.0f, z)),
              0.05f);
    EXPECT_LT(
        angleBetween(rotate1.transform().localRotation(), engine::math::angleAxis(-500.0f, z)),
        0.1f);
    EXPECT_LT(angleBetween(rotator.transform().localRotation(), engine::math::angleAxis(22.5f, up)),
              0.05f);
    // About its own up axis, whatever way the object is tilted.
    EXPECT_LT(angleBetween(spinner.transform().localRotation(),
                           tilted * engine::math::angleAxis(-15.0f, up)),
              0.05f);
}

// The root grows to 1.5, so the child has to shrink to 1 / 1.5 = 0.667 for its world scale to stay
// at 1.
TEST(Props, AScaledChildKeepsItsSizeUnderAGrowingRoot) {
    PropsDevice p;
    engine::GameObject& root = p.device.createObject("fighter");
    engine::GameObject& child = p.device.createObject("display", &root.transform());
    auto& scaler = child.addComponent<LocationScaler>();
    root.transform().setLocalScale(glm::vec3(1.5f));
    p.run(kFrame);
    EXPECT_NEAR(child.transform().localScale().x, 0.667f, 1e-3f);
    EXPECT_NEAR(child.transform().lossyScale().y, 1.0f, 1e-5f);
    scaler.v1 = glm::vec3(2.0f);
    root.transform().setLocalScale(glm::vec3(0.0f));  // no division by zero
    p.run(kFrame);
    // No scale of the child can make up for a root of zero, so it must still hold the 0.667 of the
    // frame before.
    EXPECT_NEAR(child.transform().localScale().x, 0.667f, 1e-3f);
}

TEST(Props, LookAtFacesUpAndTheWaterScrolls) {
    PropsDevice p;
    render::installCameras(p.device);
    render::installRendering(p.device);
    engine::GameObject& arrow = p.device.createObject("arrow");
    // Starts pitched and turned, so that facing up at the end can only come from the component and
    // not from the start pose.
    arrow.transform().setRotation(engine::math::euler({10.0f, 70.0f, 0.0f}));
    arrow.addComponent<lookAtScript>();
    engine::GameObject& water = p.device.createObject("water");
    auto& surface = water.addComponent<render::MeshRenderer>();
    auto& scroll = water.addComponent<MaterialOffsetMove>();
    // Offset per second: after the one second run below, the texture offset equals this vector.
    scroll.movement = {0.5f, -0.25f};
    p.run(1.0f);
    EXPECT_NEAR(glm::dot(arrow.transform().forward(), glm::vec3(0, 1, 0)), 1.0f, 1e-5f);
    EXPECT_NEAR(surface.textureOffset.x, 0.5f, 1e-3f);
    EXPECT_NEAR(surface.textureOffset.y, -0.25f, 1e-3f);
}

TEST(Props, AShortShakeLastsAFrameOrTwoAndLeavesTheCameraNearItsRest) {
    PropsDevice p;
    engine::GameObject& camera = p.device.createObject("camera");
    camera.transform().setLocalPosition({0.0f, 11.0f, -9.0f});
    auto& shake = camera.addComponent<CameraShake>();
    p.run(kFrame);
    // One and a half frames long: at 1/60 s a frame, 0.0083 s would be left after the first tick
    // and nothing after the second.
    shake.shakeDuration = 0.025f;
    int shaken = 0;
    for (int i = 0; i < 10; ++i) {
        // Read before the tick, so the frame that uses up the last of the duration still counts as
        // shaken.
        const bool shaking = shake.shakeDuration > 0.0f;
        p.device.tick(kFrame);
        shaken += shaking ? 1 : 0;
    }
    EXPECT_GE(shaken, 1);
    EXPECT_LE(shaken, 2);
    const glm::vec3 offset = camera.transform().localPosition() - shake.originalPos;
    // The camera need not return exactly to its rest. It may stay where the last shake put it, but
    // no farther off than shakeAmount.
    EXPECT_LE(glm::length(offset), shake.shakeAmount + 1e-5f);
    EXPECT_EQ(shake.originalPos, glm::vec3(0.0f, 11.0f, -9.0f));
}

TEST(Props, EffectsRemoveThemselvesOnTime) {
    struct Case {
        const char* what;
        float seconds;
        // The lambdas capture nothing, so they convert to a plain function pointer.
        void (*add)(engine::GameObject&);
    } cases[] = {
        {"SelfDestroy 0.5", 0.5f,
         [](engine::GameObject& o) { o.addComponent<SelfDestroy>().delay = 0.5f; }},
        {"effectDestroy", 1.0f, [](engine::GameObject& o) { o.addComponent<effectDestroy>(); }},
        {"killPopScript", 4.0f, [](engine::GameObject& o) { o.addComponent<killPopScript>(); }},
    };
    for (const Case& c : cases) {
        PropsDevice p;
        engine::GameObject& effect = p.device.createObject("effect");
        c.add(effect);
        // Tests false once the object is gone, so it can be asked after the removal, when the
        // plain reference must no longer be used.
        const engine::Ref<engine::GameObject> ref(effect);
        // Looks 0.1 s before the due time and then 0.05 s after it. For SelfDestroy that is 0.4 s,
        // still there, and 0.55 s, gone.
        p.run(c.seconds - 0.1f);
        EXPECT_TRUE(ref) << c.what;
        p.run(0.15f);
        EXPECT_FALSE(ref) << c.what;
    }
}

TEST(Props, AHitEffectSwitchesOffAQuarterSecondAfterTheActivationThatShowedIt) {
    PropsDevice p;
    engine::GameObject& effect = p.device.createObject("hit");
    effect.setActive(false);
    // Added while the object is inactive, so the quarter second is measured from the activation on
    // the next line.
    effect.addComponent<hitEffectDisable>();
    effect.setActive(true);
    p.run(0.15f);
    effect.setActive(true);  // already shown: no new timer
    p.run(0.05f);
    EXPECT_TRUE(effect.activeSelf());
    p.run(0.1f);  // 0.3 s after the first activation
    // Had the repeated activation restarted the timer, only 0.15 s of it would have passed here
    // and the effect would still show.
    EXPECT_FALSE(effect.activeSelf());
    // Shown again later, it gets its own quarter second.
    effect.setActive(true);
    p.run(0.2f);
    EXPECT_TRUE(effect.activeSelf());
    p.run(0.1f);
    EXPECT_FALSE(effect.activeSelf());
}

// A press over a body tagged "Ragdoll" pokes it away from where the ray hit it; a press over
// anything else pokes nothing.
TEST(Props, APressPokesTheRagdollUnderThePointer) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    m.device.device.createObject("Poker").addComponent<CharacterBeat>();
    render::Camera* camera = render::Camera::main(m.device.device);
    ASSERT_NE(camera, nullptr);
    const glm::vec3 spot = camera->transform().position() + 4.0f * camera->transform().forward();
    // Puts a tagged sphere of radius 0.5 at a point. Gravity is off, so that any speed measured
    // later comes from the presses and not from falling.
    const auto body = [&](const char* name, const char* tag, glm::vec3 at) -> physics::Rigidbody& {
        engine::GameObject& o = m.device.device.createObject(name);
        o.setTag(tag);
        o.transform().setPosition(at);
        auto& rb = o.addComponent<physics::Rigidbody>();
        rb.setUseGravity(false);
        o.addComponent<physics::SphereCollider>().setRadius(0.5f);
        return rb;
    };
    physics::Rigidbody& doll = body("doll", "Ragdoll", spot);
    // The centres are 1.5 apart and the radii add up to 1, which leaves a gap of 0.5, so a press
    // on the middle of one sphere is not a press on the other.
    physics::Rigidbody& crate = body("crate", "Untagged", spot + glm::vec3(1.5f, 0.0f, 0.0f));
    m.lab.frame();  // the physics step places them
    for (physics::Rigidbody* target : {&crate, &doll}) {
        // Worked out anew for each target just before its tap, so the press lands where the body
        // is at that moment.
        const glm::vec3 at = camera->worldToScreenPoint(target->transform().position());
        tap(m.lab, m.device, {at.x, at.y});
    }
    EXPECT_NEAR(glm::length(doll.velocity()), CharacterBeat::kPush, 0.5f);
    EXPECT_GT(glm::dot(doll.velocity(), camera->transform().forward()), 0.0f);  // away from the hit
    EXPECT_LT(glm::length(crate.velocity()), 0.01f);
    EXPECT_TRUE(m.device.log.contains("beat"));
}

}  // namespace
}  // namespace game_testing
