/*
 * Gives tests one device with navigation installed and short helpers to load a scene, advance time
 * and reach an agent by its object's name. The logger exists first, the device takes it, and
 * navigation is then installed on that device, all before a test loads its scene.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "engine/device.hpp"
#include "nav/nav_mesh_agent.hpp"
#include "nav/navigation_system.hpp"
#include "nav_test_support.hpp"

namespace nav::testing {

inline const std::filesystem::path kSceneData =
    std::filesystem::path(BRAWL_SOURCE_DIR) / "tests/nav/data";
inline constexpr float kFrame = 1.0f / 30.0f;

inline engine::DeviceSettings sceneDevice(std::string name, std::shared_ptr<spdlog::logger> logger,
                                          std::filesystem::path data = kSceneData) {
    engine::DeviceSettings settings;
    settings.name = std::move(name);
    settings.dataDir = std::move(data);
    settings.seed = 1;
    settings.logger = std::move(logger);
    return settings;
}

// One device with the navigation layer, on the test scenes, ticked at 30 frames a second.
class NavSceneTest : public ::testing::Test {
  protected:
    explicit NavSceneTest(NavigationSettings settings = {})
        : device(sceneDevice("nav", log.logger)),
          navigation(installNavigation(device, std::move(settings))) {}

    // A failed ASSERT returns from this helper only; the calling test carries on.
    void load(const char* scene) { ASSERT_TRUE(device.scenes().loadScene(scene)) << scene; }

    void run(float seconds) {
        // Ticks whole frames, so the time may overshoot: 0.05 seconds takes two ticks, about
        // 0.067.
        for (float t = 0.0f; t < seconds; t += kFrame) device.tick(kFrame);
    }

    NavMeshAgent& agent(const char* objectName) {
        engine::GameObject* object = device.find(objectName);
        // ASSERT needs a function returning void, so failures are recorded with EXPECT and then
        // abort, as there is no agent to refer to.
        EXPECT_NE(object, nullptr) << objectName;
        if (object == nullptr) std::abort();
        NavMeshAgent* found = object->getComponent<NavMeshAgent>();
        EXPECT_NE(found, nullptr) << objectName;
        if (found == nullptr) std::abort();
        return *found;
    }

    glm::vec3 positionOf(const char* objectName) {
        return agent(objectName).transform().position();
    }

    // Keep this order: device uses log, and navigation uses device.
    LogRecorder log{"nav-test"};
    engine::Device device;
    NavigationSystem& navigation;
};

}  // namespace nav::testing
