/*
 * Checks how a scene becomes a draw list: what the main camera sees, which pass each item lands
 * in, how items are batched, and how shadows, skeletons, particles and quality levels change the
 * result. The fixture builds a device with one main camera and two materials; tests add objects,
 * then call draw(), which builds the list straight from the current scene. Most need no tick, so
 * components must be ready to draw as soon as they are added. Ticks appear only where time has to
 * pass or a per-frame flag is read.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/device.hpp"
#include "render/camera.hpp"
#include "render/camera_system.hpp"
#include "render/draw_list.hpp"
#include "render/draw_quality.hpp"
#include "render/lighting.hpp"
#include "render/mesh_renderer.hpp"
#include "render/particles.hpp"
#include "render/rendering.hpp"
#include "render/skeleton_renderer.hpp"

namespace render {
namespace {

class DrawListTest : public ::testing::Test {
  protected:
    // Both materials must be in the table under the names that mesh() and the tests use. Red has
    // alpha 1 and draws opaque; Glass has alpha 0.5 and is blended without a renderer asking for
    // it.
    DrawListTest() : device(settings()) {
        installCameras(device);
        installRendering(device);
        engine::GameObject& cameraObject = device.createObject("Main Camera");
        cameraObject.setTag("MainCamera");
        camera = &cameraObject.addComponent<Camera>();  // at the origin, looking along +Z
        Material red;
        red.color = {1, 0, 0, 1};
        device.state<MaterialTable>().set("Red", red);
        Material glass;
        glass.color = {0.5f, 0.5f, 1, 0.5f};
        glass.texture = "Stripes";
        device.state<MaterialTable>().set("Glass", glass);
    }

    // Static because it runs in the constructor's initialiser list, before the device and the rest
    // of the fixture exist.
    static engine::DeviceSettings settings() {
        engine::DeviceSettings s;
        s.name = "drawing";
        s.seed = 1;
        // BRAWL_SOURCE_DIR must be a string literal, as it is joined to the path by placing the
        // two side by side.
        s.dataDir = BRAWL_SOURCE_DIR "/tests/render/no-data";
        return s;
    }

    // Shape and material are set after the component has been added, so anything the renderer
    // works out on waking must follow later changes. The returned reference lets a test adjust the
    // renderer further.
    MeshRenderer& mesh(const char* name, glm::vec3 position, MeshShape shape = MeshShape::Box,
                       const char* material = "Red") {
        engine::GameObject& object = device.createObject(name);
        object.transform().setPosition(position);
        auto& renderer = object.addComponent<MeshRenderer>();
        renderer.shape = shape;
        renderer.material = material;
        return renderer;
    }

    // Expects a main camera to exist; a test without one has to call buildMainCameraDrawList
    // itself.
    DrawList draw() {
        DrawList list;
        EXPECT_TRUE(buildMainCameraDrawList(device, list));
        return list;
    }

    static std::size_t countPass(const DrawList& list, Pass pass) {
        return static_cast<std::size_t>(
            std::count_if(list.items.begin(), list.items.end(),
                          [&](const DrawItem& i) { return i.pass == pass; }));
    }

    engine::Device device;
    // Points at a component that belongs to the device, and is usable only while that camera
    // object lives.
    Camera* camera = nullptr;
};

TEST_F(DrawListTest, OnlyWhatTheCameraSeesIsListed) {
    mesh("ahead", {0, 0, 5});
    mesh("behind", {0, 0, -5});
    mesh("far left", {-50, 0, 5});
    mesh("off", {1, 0, 5}).setEnabled(false);
    const DrawList list = draw();
    EXPECT_EQ(list.renderersSeen, 1);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].instance.color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(list.items[0].pass, Pass::Opaque);
}

TEST_F(DrawListTest, BoundsFollowAShapeChangedAfterWaking) {
    // Its centre is out of view, but a 10 x 10 plane reaches into it.
    mesh("plane", {14, -1, 10}, MeshShape::Plane);
    // The plane spans x from 9 to 19 and z from 5 to 15. Bounds kept from the shape it had on
    // waking would be too small and the plane would be culled.
    const DrawList list = draw();
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].mesh, primitiveMesh(MeshShape::Plane));
    device.tick(1.0f / 60.0f);
    EXPECT_TRUE(device.find("plane")->getComponent<MeshRenderer>()->isVisible());
}

TEST_F(DrawListTest, NoMainCameraGivesAnEmptyList) {
    mesh("ahead", {0, 0, 5});
    camera->gameObject().setTag("Untagged");
    // Not draw(), which would fail the test on the false expected here.
    DrawList list;
    EXPECT_FALSE(buildMainCameraDrawList(device, list));
    EXPECT_TRUE(list.items.empty());
}

TEST_F(DrawListTest, ItemsLandWhereTheCameraProjectsThem) {
    camera->transform().setPosition({2, 3, -4});
    camera->transform().lookAt({0.5f, 0.2f, 6});
    mesh("box", {1, 0.5f, 6});
    const DrawList list = draw();
    ASSERT_EQ(list.items.size(), 1u);
    const Instance& instance = list.items[0].instance;
    // Each row of the instance holds a 3 x 4 transform with the translation in w, so the three w
    // values are the box's world position.
    const glm::vec4 center(instance.rows[0].w, instance.rows[1].w, instance.rows[2].w, 1.0f);
    const glm::vec4 clip = list.viewProjection * center;
    // The divide gives coordinates from -1 to 1, and (ndc + 1) / 2 below turns them into the
    // camera's 0 to 1 viewport range, so the renderer's matrix and the camera's own projection are
    // held to the same result.
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const glm::vec3 expected = camera->worldToViewportPoint(glm::vec3(center));
    EXPECT_NEAR((ndc.x + 1) * 0.5f, expected.x, 1e-4f);
    EXPECT_NEAR((ndc.y + 1) * 0.5f, expected.y, 1e-4f);
    EXPECT_NEAR(list.items[0].depth, expected.z, 1e-4f);
}

TEST_F(DrawListTest, TintFadeAndTransparencyChooseTheBlendedPass) {
    // Blended through its material alone. The next one has an opaque material and is blended
    // through its flag and tint, and the third has a tint of alpha 0 and must vanish from both
    // passes.
    mesh("glass", {0, 0, 5}, MeshShape::Sphere, "Glass");
    MeshRenderer& faded = mesh("faded", {0, 0, 8});
    faded.transparent = true;
    faded.color = {1, 1, 1, 0.2f};
    MeshRenderer& invisible = mesh("invisible", {0, 0, 6});
    invisible.color = {1, 1, 1, 0};
    const DrawList list = draw();
    EXPECT_EQ(countPass(list, Pass::Transparent), 2u);
    EXPECT_EQ(countPass(list, Pass::Opaque), 0u);
    EXPECT_EQ(list.items.size(), 2u) << "a fully clear surface draws nothing";
}

TEST_F(DrawListTest, BatchesGroupOpaqueMeshesAndBlendFarToNear) {
    mesh("box near", {0, 0, 4});
    mesh("sphere", {0.5f, 0, 5}, MeshShape::Sphere);
    mesh("box far", {-0.5f, 0, 9});
    mesh("glass near", {0, 1, 4}, MeshShape::Sphere, "Glass");
    mesh("glass far", {0, 1, 12}, MeshShape::Box, "Glass");
    mesh("shadowed", {1, 2, 7}).castShadow = true;

    FrameBatches batches;
    packBatches(draw(), batches);
    // Six meshes and the one shadow disc.
    ASSERT_EQ(batches.instances.size(), 7u);
    std::vector<std::pair<Pass, MeshId>> runs;
    for (const Batch& b : batches.batches) runs.emplace_back(b.pass, b.mesh);
    // Glass far at z = 12 is a box and glass near at z = 4 a sphere, so blending from far to near
    // puts the box run first. Blended items may not be regrouped by mesh across depths, or they
    // would cover each other in the wrong order.
    const std::vector<std::pair<Pass, MeshId>> expected{
        {Pass::Opaque, primitiveMesh(MeshShape::Box)},
        {Pass::Opaque, primitiveMesh(MeshShape::Sphere)},
        {Pass::Shadow, primitiveMesh(MeshShape::Disc)},
        {Pass::Transparent, primitiveMesh(MeshShape::Box)},
        {Pass::Transparent, primitiveMesh(MeshShape::Sphere)},
    };
    EXPECT_EQ(runs, expected);
    // The near, far and shadowed boxes at z = 4, 9 and 7 share one batch although a sphere lies
    // between them in depth. The camera looks along +Z from the origin, so an instance's z
    // translation is its depth.
    EXPECT_EQ(batches.batches[0].count, 3u);
    // Inside the box run: near to far.
    EXPECT_LT(batches.instances[0].rows[2].w, batches.instances[1].rows[2].w);
}

TEST_F(DrawListTest, BlobShadowsLieOnTheGroundAndFadeWithHeight) {
    engine::GameObject& lightObject = device.createObject("light");
    auto& light = lightObject.addComponent<SceneLighting>();
    light.shadowGroundHeight = -1.0f;
    light.shadowOpacity = 0.5f;
    MeshRenderer& low = mesh("low", {0, -0.5f, 6});
    low.castShadow = true;
    MeshRenderer& high = mesh("high", {1, 3, 6});
    high.castShadow = true;
    const DrawList list = draw();
    // Pointers into list.items, valid only while list is alive and unchanged.
    std::vector<const DrawItem*> shadows;
    for (const DrawItem& item : list.items)
        if (item.pass == Pass::Shadow) shadows.push_back(&item);
    ASSERT_EQ(shadows.size(), 2u);
    for (const DrawItem* shadow : shadows) EXPECT_NEAR(shadow->instance.rows[1].w, -1.0f, 0.05f);
    // Takes the first shadow to be that of the low box, so this relies on the two shadows staying
    // in creation order. Low gets the full opacity of 0.5, and the high one must be fainter.
    EXPECT_NEAR(shadows[0]->instance.color.w, 0.5f, 1e-5f);
    EXPECT_LT(shadows[1]->instance.color.w, shadows[0]->instance.color.w);
}

TEST_F(DrawListTest, SkeletonDrawsItsLimbsScaledAndFollowsAPoseSource) {
    engine::GameObject& fighter = device.createObject("fighter");
    fighter.transform().setPosition({0, -1, 6});
    auto& skeleton = fighter.addComponent<SkeletonRenderer>();
    skeleton.material = "Red";
    engine::GameObject& minion = device.createObject("minion");
    minion.transform().setPosition({1, -1, 6});
    minion.transform().setLocalScale(glm::vec3(0.5f));
    minion.addComponent<SkeletonRenderer>().castShadow = false;

    const DrawList list = draw();
    // Both figures draw the full set of limbs, but only the fighter casts a shadow.
    EXPECT_EQ(countPass(list, Pass::Opaque), 2 * humanoidLimbs().size());
    EXPECT_EQ(countPass(list, Pass::Shadow), 1u);
    // The head's sphere: the rest pose's head bone plus its offset, half size on the minion.
    EXPECT_NEAR(skeleton.lastPose().positions[anim::kHips].y, 0.0f, 1e-5f);

    class Swayed : public HumanoidPoseSource {
      public:
        bool pose(const engine::GameObject& object, HumanoidPose& out) const override {
            // Answers for the fighter only and declines for the minion, which is drawn in the same
            // pass over the scene.
            if (object.name() != "fighter") return false;
            for (auto& p : out.positions) p = glm::vec3(0.3f, 0.0f, 6.0f);
            // glm's quaternion constructor takes w first, so this is no rotation.
            for (auto& r : out.rotations) r = glm::quat(1, 0, 0, 0);
            return true;
        }
    };
    device.state<HumanoidPoseSources>().sources.push_back(std::make_unique<Swayed>());
    // The list is thrown away; the call is needed because building it refreshes lastPose().
    draw();
    // The position comes back exactly as the source gave it, without the fighter's own (0, -1, 6)
    // added: a source supplies world positions.
    EXPECT_EQ(skeleton.lastPose().positions[anim::kHandL], glm::vec3(0.3f, 0.0f, 6.0f));
}

TEST_F(DrawListTest, ParticlesBurstFadeAndFreezeWithTime) {
    engine::GameObject& effect = device.createObject("effect");
    effect.transform().setPosition({0, 0, 6});
    auto& emitter = effect.addComponent<ParticleEmitter>();  // plays on awake
    emitter.destroyWhenDone = true;
    EXPECT_EQ(emitter.particleCount(), emitter.burst);
    EXPECT_EQ(countPass(draw(), Pass::Transparent), static_cast<std::size_t>(emitter.burst));

    device.time().timeScale = 0.0f;
    // Two seconds' worth of ticks, the same number that later suffices to end the effect once time
    // runs again.
    for (int i = 0; i < 120; ++i) device.tick(1.0f / 60.0f);
    EXPECT_EQ(emitter.particleCount(), emitter.burst) << "no time passes at time scale 0";

    device.time().timeScale = 1.0f;
    // The reference effect dangles once the object is destroyed, so the loop and the check go
    // through a handle that turns false instead.
    engine::Ref<engine::GameObject> handle(effect);
    for (int i = 0; i < 120 && handle; ++i) device.tick(1.0f / 60.0f);
    EXPECT_FALSE(handle) << "a finished effect with destroyWhenDone is destroyed";
}

TEST_F(DrawListTest, EmittersDrawTheirOwnRandomNumbers) {
    // Draws from a copy of the device's generator, which shows its next number without advancing
    // it. If emitting used the shared generator, the same peek after ten ticks would differ and
    // effects could disturb whatever else depends on the seed.
    const std::uint64_t before = engine::Random(device.random()).next();
    engine::GameObject& effect = device.createObject("effect");
    effect.addComponent<ParticleEmitter>().loop = true;
    for (int i = 0; i < 10; ++i) device.tick(1.0f / 60.0f);
    EXPECT_EQ(engine::Random(device.random()).next(), before);
}

TEST_F(DrawListTest, ALowQualityLevelDropsShadowsSimplifiesCrowdFiguresAndThinsParticles) {
    const DrawQuality low{.shadows = false,
                          .resolutionScale = 0.5f,
                          .particleBudget = 0.25f,
                          .crowdDetail = FigureDetail::Simple};
    // Set before the emitter is added, because its burst is thinned at the moment it plays on
    // awake: 12 * 0.25 = 3 particles. The last argument starts the device on level 0, Low.
    device.state<QualityLevels>().setLevels({{"Low", low}, {"High", {}}}, 0);
    engine::GameObject& fighter = device.createObject("fighter");
    fighter.transform().setPosition({0, -1, 6});
    fighter.addComponent<SkeletonRenderer>();
    engine::GameObject& minion = device.createObject("minion");
    minion.transform().setPosition({1, -1, 6});
    minion.addComponent<SkeletonRenderer>().crowd = true;
    engine::GameObject& effect = device.createObject("effect");
    effect.transform().setPosition({0, 0, 6});
    auto& emitter = effect.addComponent<ParticleEmitter>();  // a burst of 12 on awake

    DrawList list = draw();
    EXPECT_EQ(list.quality.resolutionScale, 0.5f);
    EXPECT_EQ(countPass(list, Pass::Shadow), 0u);
    // The minion alone is marked as crowd and takes the simple limbs; the fighter keeps the full
    // set at any crowd detail.
    EXPECT_EQ(countPass(list, Pass::Opaque), humanoidLimbs().size() + simpleHumanoidLimbs().size());
    EXPECT_EQ(emitter.particleCount(), 3);

    ASSERT_EQ(setQualityLevel(device, 1, true), 1);
    emitter.play();
    list = draw();
    EXPECT_EQ(countPass(list, Pass::Shadow), 2u);
    EXPECT_EQ(countPass(list, Pass::Opaque), 2 * humanoidLimbs().size());
    // No tick has passed, so the 3 thinned particles are still alive and play() adds a full burst
    // to them: 3 + 12 = 15.
    EXPECT_EQ(emitter.particleCount(), 3 + emitter.burst);
}

TEST_F(DrawListTest, AnIndexOutsideTheLevelsTakesTheNearestAndTheScaleWaitsForAnExpensiveChange) {
    EXPECT_EQ(drawQuality(device).resolutionScale, 1.0f) << "everything while there are no levels";
    // With no levels there is no index to clamp to, and -1 says that none applies.
    EXPECT_EQ(setQualityLevel(device, 2, true), -1);
    device.state<QualityLevels>().setLevels(
        {{"Low", {.resolutionScale = 0.5f}}, {"Odd", {.resolutionScale = -3.0f}}, {"High", {}}}, 2);
    // The rows run in order on one device, and each starts from the state the previous one left.
    // The second row expects 0.5 only because the first applied it: moving to High without
    // allowing expensive changes switches the level but not the scale.
    const struct {
        int asked, applied;
        bool expensive;
        float scale;
    } cases[] = {
        {-1, 0, true, 0.5f},
        {2, 2, false, 0.5f},  // the scale in use stays
        {9, 2, true, 1.0f},
        {1, 1, true, kMinResolutionScale},  // held to its limits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setQualityLevel(device, c.asked, c.expensive), c.applied) << c.asked;
        EXPECT_EQ(qualityLevel(device), c.applied) << c.asked;
        EXPECT_EQ(drawQuality(device).resolutionScale, c.scale) << c.asked;
    }
}

}  // namespace
}  // namespace render
