// The follow camera of the local fighter, in a running match.
#include <gtest/gtest.h>

#include "arena/camera_shake.hpp"
#include "fight_lab.hpp"
#include "fighters/cam_coll.hpp"
#include "physics_scene/collider.hpp"
#include "render/camera.hpp"
#include "render/mesh_renderer.hpp"

namespace game_testing {
namespace {

// Each test gets its own one-device match, since gtest builds a fresh fixture every time. SetUp
// runs frames until the whole cast of seven is visible and only then looks up the local fighter
// and the main camera; a failed ASSERT there skips the test body. The three pointers are borrowed
// from objects the match owns. Tests change the fighter, step the lab at 60 frames a second and
// compare the camera with it.
struct CameraTest : ::testing::Test {
    MatchLab lab;
    GameDevice* solo = nullptr;
    PlayerManager* me = nullptr;
    render::Camera* camera = nullptr;

    void SetUp() override {
        solo = &lab.add("Sam", 1, "lastman");
        lab.boot(*solo);
        ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));
        me = solo->ownHuman();
        camera = render::Camera::main(solo->device);
        ASSERT_NE(camera, nullptr);
    }
    glm::vec3 offset() const { return camera->transform().position() - me->transform().position(); }
};

// The three cases fit a scale of 1 + minions / 200, so 100 minions give 1.5.
TEST_F(CameraTest, TheOffsetWidensWithTheFollowing) {
    const struct {
        int minions;
        float scale;
    } cases[] = {{0, 1.0f}, {100, 1.5f}, {200, 2.0f}};
    for (const auto& c : cases) {
        me->minionCount = c.minions;
        // The follow moves at a limited speed, so it gets a second to reach the new offset before
        // it is measured.
        lab.frames(60);
        const glm::vec3 expected = me->camOffset * c.scale;
        EXPECT_NEAR(glm::distance(offset(), expected), 0.0f, 0.05f) << c.minions;
    }
    me->minionCount = 0;
}

TEST_F(CameraTest, TheCameraNeverJumpsWhenTheFighterIsTeleported) {
    // Lets the camera come to rest first, so the step measured below comes from the teleport
    // alone.
    lab.frames(30);
    const glm::vec3 before = camera->transform().position();
    me->transform().setPosition(me->transform().position() + glm::vec3(8.0f, 0.0f, 0.0f));
    lab.frame();
    // At 50 units a second one frame covers 50 / 60, about 0.83, far less than the 8 units the
    // fighter jumped.
    EXPECT_LE(glm::distance(camera->transform().position(), before), 50.0f / 60.0f + 0.01f);
}

TEST_F(CameraTest, WhileAShakeRunsTheFollowOnlyKeepsItsRestPoint) {
    auto* shake = solo->match()->camShake->getComponent<CameraShake>();
    ASSERT_NE(shake, nullptr);
    lab.frames(30);
    // Ten seconds outlast the two frames below, so the shake is still running when the positions
    // are compared.
    shake->shakeDuration = 10.0f;
    me->transform().setPosition(me->transform().position() + glm::vec3(2.0f, 0.0f, 0.0f));
    lab.frames(2);
    // The rest point takes the whole 2-unit move within two frames, while the camera itself stays
    // off that point, by shakeAmount at most.
    EXPECT_NEAR(glm::distance(shake->originalPos, me->transform().position() + me->camPos), 0.0f,
                1e-3f);
    EXPECT_GT(glm::distance(camera->transform().position(), shake->originalPos), 0.0f);
    EXPECT_LE(glm::distance(camera->transform().position(), shake->originalPos),
              shake->shakeAmount + 1e-3f);
}

TEST_F(CameraTest, AFighterLockZoomsInOverTwentyTicksAndOutAgain) {
    holdBotsStill(*solo);
    // A known start makes the arithmetic exact: 10 degrees over 20 frames is half a degree a
    // frame.
    camera->fieldOfView = 60.0f;
    PlayerManager* other = nullptr;
    for (auto* f : solo->fighters())
        if (f != me) other = f;
    me->lockedPlayer = engine::Ref<PlayerManager>(other);
    lab.frames(20);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50.0f);
    // Five more frames at that rate would reach 47.5, so this shows that the zoom stops at 50.
    lab.frames(5);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50.0f);
    me->lockedPlayer = {};
    lab.frames(20);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
}

TEST_F(CameraTest, AMinionLockLeavesTheViewWide) {
    holdBotsStill(*solo);
    me->transform().setPosition(glm::vec3(0.0f, 0.0f, -12.0f));  // away from every bot
    lab.frames(2);
    camera->fieldOfView = 60.0f;
    me->locked = engine::Ref<MinionScript>(minionOf(*solo, 5, nullptr));
    for (int i = 0; i < 20; ++i) {
        lab.frame();
        // Checked every frame, because an unchanged view proves nothing if the minion lock has
        // gone or a fighter lock has replaced it.
        ASSERT_TRUE(me->locked && !me->lockedPlayer);
        EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
    }
}

TEST_F(CameraTest, SceneryBetweenTheCameraAndTheFighterFadesWhileTouched) {
    auto* volume = camera->gameObject().getComponent<camColl>();
    ASSERT_NE(volume, nullptr);
    engine::GameObject* wall = solo->device.find("Wall0");
    engine::GameObject* floor = solo->device.find("GroundLevel");
    ASSERT_TRUE(wall && floor);
    auto* wallLook = wall->getComponent<render::MeshRenderer>();
    auto* floorLook = floor->getComponent<render::MeshRenderer>();
    auto& wallShape = *wall->getComponent<physics::Collider>();
    auto& floorShape = *floor->getComponent<physics::Collider>();

    // The trigger handlers are called directly, so only the choice of what fades is tested,
    // whatever the camera's position.
    volume->onTriggerEnter(wallShape);
    volume->onTriggerEnter(floorShape);  // not scenery that fades
    EXPECT_TRUE(wallLook->transparent);
    // Only alpha drops, to 0.2; the colour stays white and returns to full opacity on exit.
    EXPECT_EQ(wallLook->color, glm::vec4(1.0f, 1.0f, 1.0f, 0.2f));
    EXPECT_FALSE(floorLook->transparent);
    volume->onTriggerExit(wallShape);
    EXPECT_FALSE(wallLook->transparent);
    EXPECT_EQ(wallLook->color, glm::vec4(1.0f));
}

TEST_F(CameraTest, AnObstacleBetweenTheCameraAndTheFighterFadesAndComesBack) {
    engine::GameObject* block = solo->device.find("Obstacle0");
    ASSERT_NE(block, nullptr);
    auto* look = block->getComponent<render::MeshRenderer>();
    // The camera looks down from behind (-z): stand just past the block.
    me->transform().setPosition(block->transform().position() * glm::vec3(1, 0, 1) +
                                glm::vec3(0.0f, 0.0f, 1.6f));
    // No handler is called by hand here: the running frames must move the camera and produce the
    // touch, and later its end.
    lab.frames(60);
    EXPECT_TRUE(look->transparent);
    me->transform().setPosition(glm::vec3(0.0f));
    lab.frames(60);
    EXPECT_FALSE(look->transparent);
}

}  // namespace
}  // namespace game_testing
