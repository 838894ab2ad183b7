/*
 * Loads scenes into engine devices with navigation installed, and checks which mesh results, where
 * it came from and whether agents stand or steer on it. The fixture tests load several scenes into
 * one device, which lets them see meshes being reused. The other tests make their own devices, to
 * share a cache folder, to run two side by side or to read a scene written on the spot. Navigation
 * is installed before a scene is loaded in all of them.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "nav/nav_surface.hpp"
#include "nav_scene_fixture.hpp"

namespace nav {
namespace {

using testing::horizontalDistance;
using testing::NavSceneTest;

TEST_F(NavSceneTest, SurfacesArePlacedByTheirObjectsAndBrokenOnesAreLeftOut) {
    load("Terrace");
    const NavMesh* mesh = navigation.mesh();
    ASSERT_NE(mesh, nullptr);
    // A box of 5 x 1 x 5 raised by half its height and scaled by 2 across: a terrace from
    // x 15 to 25 whose top is at height 1.
    const NearestPoint top = mesh->nearestPoint({22.0f, 1.5f, 4.0f});
    ASSERT_EQ(top.status, NavStatus::ok);
    EXPECT_NEAR(top.point.y, 1.0f, 0.02f);
    EXPECT_NEAR(top.point.z, 4.0f, 1e-3f);
    // Lies 2.5 past the end of the terrace at x 25, too far for the lookup to pull it back.
    EXPECT_EQ(mesh->nearestPoint({27.5f, 1.0f, 0.0f}).status, NavStatus::notFound);
    // The triangle list, turned a quarter round its object at z 20.
    EXPECT_EQ(mesh->nearestPoint({2.0f, 0.0f, 22.0f}).status, NavStatus::ok);
    // The surface whose index names no vertex.
    EXPECT_TRUE(log.contains("NavSurface on 'Broken': an index names no vertex"));
    // The load as a whole still succeeded; only the broken surface is skipped, and no mesh answers
    // here.
    EXPECT_EQ(mesh->nearestPoint({0.3f, 0.0f, -19.7f}).status, NavStatus::notFound);
}

TEST_F(NavSceneTest, LoadingASceneAgainReusesItsMesh) {
    load("Arena");
    const NavMesh* first = navigation.mesh();
    load("Terrace");
    load("Arena");
    // An equal address alone could also come from reused memory, so the source and the build count
    // are checked as well: three loads, but only two builds.
    EXPECT_EQ(navigation.mesh(), first);
    EXPECT_EQ(navigation.meshSource(), MeshSource::memory);
    EXPECT_EQ(navigation.meshesBuilt(), 2);
    EXPECT_TRUE(agent("Walker").isOnNavMesh());
}

TEST(NavSceneCache, AnotherDeviceLoadsTheMeshFromTheCacheFolder) {
    testing::TempDirectory cache;
    testing::LogRecorder log{"nav-test"};
    NavigationSettings settings;
    settings.cacheDirectory = cache.path();
    // The order matters: the first pass builds the mesh and leaves it in the folder, the second
    // must find it there. Each device is destroyed at the end of its pass, before the next is
    // created.
    for (const MeshSource expected : {MeshSource::built, MeshSource::file}) {
        engine::Device device(testing::sceneDevice("cache", log.logger));
        NavigationSystem& navigation = installNavigation(device, settings);
        ASSERT_TRUE(device.scenes().loadScene("Arena"));
        EXPECT_EQ(navigation.meshSource(), expected);
        EXPECT_TRUE(device.find("Walker")->getComponent<NavMeshAgent>()->isOnNavMesh());
    }
}

TEST(NavSceneDevices, DevicesSideBySideSteerTheirOwnAgents) {
    testing::LogRecorder log{"nav-test"};
    engine::Device a(testing::sceneDevice("a", log.logger));
    engine::Device b(testing::sceneDevice("b", log.logger));
    installNavigation(a);
    installNavigation(b);
    ASSERT_TRUE(a.scenes().loadScene("Arena"));
    ASSERT_TRUE(b.scenes().loadScene("Arena"));
    auto* walkerA = a.find("Walker")->getComponent<NavMeshAgent>();
    auto* walkerB = b.find("Walker")->getComponent<NavMeshAgent>();
    walkerA->setDestination({10.0f, 0.0f, 0.0f});
    walkerB->setDestination({-10.0f, 0.0f, 12.0f});
    // Both devices advance in turn on one thread for 200 frames, about 6.7 seconds. The different
    // destinations would expose an agent steered by the other device's navigation.
    for (int frame = 0; frame < 200; ++frame) {
        a.tick(testing::kFrame);
        b.tick(testing::kFrame);
    }
    EXPECT_LT(horizontalDistance(walkerA->transform().position(), {10.0f, 0.0f, 0.0f}), 0.2f);
    EXPECT_LT(horizontalDistance(walkerB->transform().position(), {-10.0f, 0.0f, 12.0f}), 0.2f);
}

// ---- bad data

struct BadField {
    std::string name;
    std::string component;  // one component entry of the scene's only object
    std::string named;      // the error line names this field
};

class NavSceneBadDataTest : public ::testing::TestWithParam<BadField> {};

TEST_P(NavSceneBadDataTest, SceneWithTheFieldIsRefused) {
    testing::TempDirectory data;
    // An output file stream does not create missing folders, so this one has to exist first.
    std::filesystem::create_directories(data.path() / "scenes");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the scene is loaded.
    std::ofstream(data.path() / "scenes" / "Bad.json")
        << R"({ "objects": [ { "name": "Thing", "components": [ )" << GetParam().component
        << " ] } ] }";
    testing::LogRecorder log{"nav-test"};
    engine::Device device(testing::sceneDevice("bad", log.logger, data.path()));
    installNavigation(device);
    const engine::Status loaded = device.scenes().loadScene("Bad");
    // Fatal, so that the message is read only from a load that failed.
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.message().find(GetParam().named), std::string::npos) << loaded.message();
    // A refused scene must not leave a partly made object behind.
    EXPECT_EQ(device.objectCount(), 0u);
}

// Each entry has a single fault and leaves the other fields out, so the message can only be about
// that one. The faults cover values out of range (-1, 120), the wrong type ("fast", 2.5 for a
// whole number), an unknown field and lists of the wrong length.
INSTANTIATE_TEST_SUITE_P(
    Fields, NavSceneBadDataTest,
    ::testing::Values(
        BadField{"NegativeRadius", R"({ "type": "NavMeshAgent", "radius": -1 })", "radius"},
        BadField{"ZeroHeight", R"({ "type": "NavMeshAgent", "height": 0 })", "height"},
        BadField{"SpeedAsText", R"({ "type": "NavMeshAgent", "speed": "fast" })", "speed"},
        BadField{"PriorityAbove99", R"({ "type": "NavMeshAgent", "avoidancePriority": 120 })",
                 "avoidancePriority"},
        BadField{"FractionalPriority", R"({ "type": "NavMeshAgent", "avoidancePriority": 2.5 })",
                 "avoidancePriority"},
        BadField{"NegativeStoppingDistance",
                 R"({ "type": "NavMeshAgent", "stoppingDistance": -0.5 })", "stoppingDistance"},
        BadField{"UnknownAgentField", R"({ "type": "NavMeshAgent", "maxSpeed": 3 })", "maxSpeed"},
        BadField{"FlatSurfaceWithoutArea", R"({ "type": "NavSurface", "size": [0, 0, 5] })",
                 "size"},
        BadField{"SurfaceSizeOfTwo", R"({ "type": "NavSurface", "size": [5, 5] })", "size"},
        BadField{"TrianglesOfTwoIndices", R"({ "type": "NavSurface", "indices": [0, 1] })",
                 "indices"},
        BadField{"NegativeIndex", R"({ "type": "NavSurface", "indices": [0, -1, 2] })", "indices"},
        BadField{"FlatObstacle", R"({ "type": "NavObstacle", "size": [1, 0, 1] })", "size"}),
    testing::CaseName{});

}  // namespace
}  // namespace nav
