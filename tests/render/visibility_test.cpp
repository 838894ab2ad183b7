/*
 * Checks which renderers count as seen by the cameras and when the components beside them are told
 * of a change. The fixture sets up a device with one camera at the origin; a test places objects
 * around it, ticks the device and compares the shared call list with the expected texts, order
 * included. Visibility is worked out during a tick, so a move, a disabled renderer or a lost
 * camera shows only after the next frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device.hpp"
#include "render/camera.hpp"
#include "render/camera_system.hpp"
#include "render/renderer.hpp"

namespace render {
namespace {

// Writes every visibility call its object receives into a shared list.
class VisibilityRecorder : public engine::Component {
  public:
    // Has to be set before a callback runs, since note writes through it; makeRendered does so
    // before any frame.
    std::vector<std::string>* calls = nullptr;
    void onBecameVisible() override { note("visible"); }
    void onBecameInvisible() override { note("invisible"); }

  private:
    void note(const char* what) { calls->push_back(gameObject().name() + " " + what); }
};

using Calls = std::vector<std::string>;

class VisibilityTest : public ::testing::Test {
  protected:
    VisibilityTest() : device(settings()) {
        installCameras(device);
        engine::GameObject& cameraObject = device.createObject("Main Camera");
        cameraObject.setTag("MainCamera");
        camera = &cameraObject.addComponent<Camera>();  // at the origin, looking along +Z
    }

    // Static because the constructor calls it to build device, before the fixture's other members
    // exist.
    static engine::DeviceSettings settings() {
        engine::DeviceSettings s;
        s.name = "visibility";
        s.seed = 1;
        return s;
    }

    Renderer& makeRendered(const char* name, const glm::vec3& position) {
        engine::GameObject& object = device.createObject(name);
        object.transform().setPosition(position);
        Renderer& renderer = object.addComponent<Renderer>();
        object.addComponent<VisibilityRecorder>().calls = &calls;
        return renderer;
    }

    void frame() { device.tick(1.0f / 60.0f); }

    engine::Device device;
    Camera* camera = nullptr;
    Calls calls;
};

TEST_F(VisibilityTest, CallbacksFireOnlyWhenTheAnswerChanges) {
    Renderer& ahead = makeRendered("ahead", {0.0f, 0.0f, 5.0f});
    Renderer& behind = makeRendered("behind", {0.0f, 0.0f, -5.0f});
    EXPECT_FALSE(ahead.isVisible());  // nothing is seen before the first pass
    frame();
    frame();
    // Two frames give one line, as the second finds the same answer. The object behind gets no
    // "invisible", because renderers start out unseen.
    EXPECT_EQ(calls, Calls{"ahead visible"});
    EXPECT_TRUE(ahead.isVisible());
    EXPECT_FALSE(behind.isVisible());

    calls.clear();
    ahead.transform().setPosition({0.0f, 0.0f, -5.0f});
    behind.transform().setPosition({0.0f, 0.0f, 5.0f});
    frame();
    EXPECT_EQ(calls, (Calls{"ahead invisible", "behind visible"}));
}

TEST_F(VisibilityTest, AnyActiveCameraMakesARendererSeen) {
    // At 20 to the left and no depth, the object lies outside the view of the main camera, which
    // looks along +Z.
    Renderer& renderer = makeRendered("side", {-20.0f, 0.0f, 0.0f});
    frame();
    EXPECT_FALSE(renderer.isVisible());
    engine::GameObject& second = device.createObject("Side Camera");
    // Turning +Z by -90 degrees about y gives (sin -90, 0, cos -90) = (-1, 0, 0), straight at the
    // object.
    second.transform().setRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0)));
    second.addComponent<Camera>();  // looking along -X
    frame();
    EXPECT_TRUE(renderer.isVisible());
    second.setActive(false);
    frame();
    EXPECT_FALSE(renderer.isVisible());
    EXPECT_EQ(calls, (Calls{"side visible", "side invisible"}));
}

TEST_F(VisibilityTest, DisabledRendererAndMissingCamerasCountAsUnseen) {
    Renderer& renderer = makeRendered("ahead", {0.0f, 0.0f, 5.0f});
    frame();
    renderer.setEnabled(false);
    frame();
    EXPECT_FALSE(renderer.isVisible());
    renderer.setEnabled(true);
    frame();
    device.destroy(camera->gameObject());
    frame();
    // The second frame without a camera must add nothing: the list below ends with a single "ahead
    // invisible" for the loss.
    frame();
    EXPECT_FALSE(renderer.isVisible());
    EXPECT_EQ(calls,
              (Calls{"ahead visible", "ahead invisible", "ahead visible", "ahead invisible"}));
}

TEST_F(VisibilityTest, WorldBoundsFollowScaleAndRotation) {
    Renderer& renderer = makeRendered("box", {1.0f, 0.0f, 0.0f});
    renderer.boundsCenter = {0.0f, 1.0f, 0.0f};
    renderer.boundsSize = {2.0f, 2.0f, 4.0f};
    renderer.transform().setLocalScale({2.0f, 2.0f, 2.0f});
    renderer.transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    const Bounds bounds = renderer.worldBounds();
    // The local centre (0, 1, 0) scales to (0, 2, 0), is unmoved by a turn about y, and shifts by
    // the position to (1, 2, 0).
    EXPECT_NEAR(glm::length(bounds.center - glm::vec3(1.0f, 2.0f, 0.0f)), 0.0f, 1e-5f);
    // Half of the size is (1, 1, 2), scaled (2, 2, 4); the quarter turn swaps x and z, giving (4,
    // 2, 2). No frame runs first, so worldBounds has to reflect the transform as it stands.
    EXPECT_NEAR(glm::length(bounds.extents - glm::vec3(4.0f, 2.0f, 2.0f)), 0.0f, 1e-5f);
}

TEST_F(VisibilityTest, ACallbackDestroyingAnotherRendererIsSafe) {
    class Destroyer : public engine::Component {
      public:
        engine::Ref<engine::GameObject> victim;
        void onBecameVisible() override {
            if (victim) device().destroy(*victim);
        }
    };
    // Both objects are in view, so the same pass finds both newly visible. The expected list needs
    // this one to be told first, which dooms the other before its own turn.
    Renderer& first = makeRendered("first", {0.0f, 0.0f, 5.0f});
    Renderer& second = makeRendered("second", {0.0f, 0.0f, 6.0f});
    first.gameObject().addComponent<Destroyer>().victim = &second.gameObject();
    frame();
    frame();
    // The doomed object is told nothing more; the pass itself carries on unharmed.
    EXPECT_EQ(calls, Calls{"first visible"});
    EXPECT_EQ(device.find("second"), nullptr);
}

}  // namespace
}  // namespace render
