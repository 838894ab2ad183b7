#include <gtest/gtest.h>

#include <cmath>

#include "engine/device.hpp"
#include "engine/math.hpp"
#include "render/camera.hpp"
#include "render/camera_system.hpp"

namespace render {
namespace {

// A 1280 x 720 view from the origin along +Z with a 60 degree vertical field of view.
CameraView straightAhead() {
    return CameraView{};
}

// The camera-space point whose projection is the viewport point v (inverse of the projection).
glm::vec3 pointFor(const CameraView& view, const glm::vec3& v) {
    const float halfHeight = std::tan(glm::radians(view.fieldOfView) * 0.5f) * v.z;
    return {(v.x - 0.5f) * 2.0f * halfHeight * view.aspect(), (v.y - 0.5f) * 2.0f * halfHeight,
            v.z};
}

void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(CameraProjection, ViewportCoversTheFieldOfViewWithDepthAlongForward) {
    const CameraView view = straightAhead();
    const float top = 5.0f * std::tan(glm::radians(30.0f));
    struct Case {
        glm::vec3 world;
        glm::vec3 viewport;
    };
    for (const Case c :
         {Case{{0.0f, 0.0f, 5.0f}, {0.5f, 0.5f, 5.0f}}, Case{{0.0f, top, 5.0f}, {0.5f, 1.0f, 5.0f}},
          Case{{-top * 16.0f / 9.0f, -top, 5.0f}, {0.0f, 0.0f, 5.0f}},
          Case{{2.0f * top * 16.0f / 9.0f, 0.0f, 5.0f}, {1.5f, 0.5f, 5.0f}}}) {
        expectNear(worldToViewportPoint(view, c.world), c.viewport);
        expectNear(worldToScreenPoint(view, c.world),
                   {c.viewport.x * 1280.0f, c.viewport.y * 720.0f, c.viewport.z}, 1e-2f);
    }
}

TEST(CameraProjection, PointsBehindTheCameraComeOutMirroredWithNegativeDepth) {
    const CameraView view = straightAhead();
    // Behind and to the left: the divide by a negative depth lands it beyond the right edge,
    // the case an edge marker must still place (in the top-left corner, once mirrored back).
    const glm::vec3 behindLeft = pointFor(view, {1.5f, 0.5f, -2.0f});
    EXPECT_LT(behindLeft.x, 0.0f);
    expectNear(worldToViewportPoint(view, behindLeft), {1.5f, 0.5f, -2.0f});
    // Behind but inside the mirrored view: reads as on screen, which only z < 0 gives away.
    const glm::vec3 behind = pointFor(view, {0.3f, 0.6f, -2.0f});
    expectNear(worldToViewportPoint(view, behind), {0.3f, 0.6f, -2.0f});
    const glm::vec3 onThePlane = worldToViewportPoint(view, {1.0f, 1.0f, 0.0f});
    EXPECT_TRUE(std::isfinite(onThePlane.x) && std::isfinite(onThePlane.y));
    EXPECT_EQ(onThePlane.z, 0.0f);
}

TEST(CameraProjection, FollowsTheCameraPlacement) {
    CameraView view;
    view.position = {10.0f, 2.0f, 0.0f};
    view.rotation = engine::math::euler({0.0f, 90.0f, 0.0f});  // looking along +X
    expectNear(worldToViewportPoint(view, {14.0f, 2.0f, 0.0f}), {0.5f, 0.5f, 4.0f});
    expectNear(cameraSpacePoint(view, {14.0f, 3.0f, -1.0f}), {1.0f, 1.0f, 4.0f});
    EXPECT_GT(worldToViewportPoint(view, {14.0f, 2.0f, -1.0f}).x, 0.5f);  // -Z is its right
}

TEST(CameraProjection, ScreenRayPassesThroughTheProjectedPoint) {
    CameraView view;
    view.position = {1.0f, 3.0f, -4.0f};
    view.rotation = engine::math::euler({20.0f, -30.0f, 0.0f});
    const glm::vec3 target{-1.0f, 0.5f, 3.0f};
    const Ray ray = screenPointToRay(view, worldToScreenPoint(view, target));
    const glm::vec3 toTarget = glm::normalize(target - ray.origin);
    EXPECT_GT(glm::dot(ray.direction, toTarget), 0.99999f);
    const Ray centre = screenPointToRay(view, {640.0f, 360.0f, 0.0f});
    EXPECT_GT(glm::dot(centre.direction, view.rotation * glm::vec3(0, 0, 1)), 0.99999f);
}

TEST(CameraProjection, BoxesAreSeenWhenAnyPartIsInTheView) {
    const CameraView view = straightAhead();
    struct Case {
        Bounds box;
        bool seen;
    };
    for (const Case c : {Case{{{0, 0, 5}, {0.5f, 0.5f, 0.5f}}, true},
                         Case{{{0, 0, -5}, {0.5f, 0.5f, 0.5f}}, false},    // behind
                         Case{{{0, 0, 0.1f}, {0.1f, 0.1f, 0.1f}}, false},  // before the near plane
                         Case{{{0, 0, 2000}, {1, 1, 1}}, false},           // past the far plane
                         Case{{{20, 0, 5}, {1, 1, 1}}, false},             // far to the right
                         Case{{{-20, 0, 5}, {1, 1, 1}}, false},            // far to the left
                         Case{{{0, 20, 5}, {1, 1, 1}}, false},             // far above
                         Case{{{0, -20, 5}, {1, 1, 1}}, false},            // far below
                         Case{{{-3.5f, 2.5f, 5}, {0.1f, 0.1f, 0.1f}}, true},  // near a corner
                         Case{{{5.6f, 0, 5}, {1, 1, 1}}, true},               // straddles the edge
                         Case{{{0, 0, 0}, {1, 1, 1}}, true}}) {               // around the camera
        EXPECT_EQ(boundsInView(view, c.box), c.seen)
            << c.box.center.x << "," << c.box.center.y << "," << c.box.center.z;
    }
}

class CameraComponentTest : public ::testing::Test {
  protected:
    CameraComponentTest() : device(settings()) { installCameras(device); }

    static engine::DeviceSettings settings() {
        engine::DeviceSettings s;
        s.name = "cameras";
        s.seed = 1;
        s.facts.screenWidth = 800;
        s.facts.screenHeight = 400;
        return s;
    }

    Camera& makeCamera(const char* name, const char* tag = "MainCamera") {
        engine::GameObject& object = device.createObject(name);
        object.setTag(tag);
        return object.addComponent<Camera>();
    }

    engine::Device device;
};

TEST_F(CameraComponentTest, UsesItsTransformAndTheDeviceScreen) {
    Camera& camera = makeCamera("Main Camera");
    camera.transform().setPosition({0.0f, 10.0f, -10.0f});
    camera.transform().setRotation(engine::math::euler({45.0f, 0.0f, 0.0f}));
    camera.fieldOfView = 50.0f;
    const CameraView view = camera.view();
    EXPECT_EQ(view.pixelWidth, 800);
    EXPECT_EQ(view.pixelHeight, 400);
    EXPECT_EQ(view.fieldOfView, 50.0f);
    // Looking down at 45 degrees from (0, 10, -10), the origin is dead centre.
    expectNear(camera.worldToScreenPoint({0.0f, 0.0f, 0.0f}), {400.0f, 200.0f, std::sqrt(200.0f)},
               1e-3f);
    camera.transform().setLocalScale({2.0f, 2.0f, 2.0f});
    expectNear(camera.worldToCameraLocal({2.0f, 10.0f, -10.0f}), {1.0f, 0.0f, 0.0f});
}

TEST_F(CameraComponentTest, MainCameraIsTheFirstActiveOneTaggedMain) {
    EXPECT_EQ(Camera::main(device), nullptr);
    makeCamera("Overlay", "Untagged");
    Camera& first = makeCamera("First");
    Camera& second = makeCamera("Second");
    EXPECT_EQ(Camera::main(device), &first);
    first.gameObject().setActive(false);
    EXPECT_EQ(Camera::main(device), &second);
    second.setEnabled(false);
    EXPECT_EQ(Camera::main(device), nullptr);
}

}  // namespace
}  // namespace render
