/*
 * Checks the spatial queries of a physics World: rays, overlap spheres and swept spheres. Each
 * test places colliders at hand-computed positions, runs a query and compares the returned ids,
 * distances and points with the geometry. The fixture holds the one World that a test's helpers
 * fill, and the blast tests reuse it with a table of target positions. Except for the kinematic
 * move, nothing here steps the world before querying, so new colliders must be visible to queries
 * at once.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "physics/world.hpp"
#include "world_builders.hpp"

namespace physics {
namespace {

using testing::addBody;
using testing::addKinematicTrigger;
using testing::addStatic;

// GoogleTest builds a new fixture object for each test, so colliders and disabled flags never
// carry over from one test to the next.
class WorldQueries : public ::testing::Test {
  protected:
    World world{nullptr};
};

TEST_F(WorldQueries, RaycastFindsTheNearestWithinItsLength) {
    const ColliderId near = addStatic(world, BoxShape{{0.5f, 0.5f, 0.5f}}, {5, 0, 0});
    const ColliderId far = addStatic(world, BoxShape{{0.5f, 0.5f, 0.5f}}, {10, 0, 0});
    // The direction has length 2, yet the distance must come back in world units: the near face is
    // at 5 - 0.5 = 4.5, not 2.25. The limit of 7 leaves out the far box, whose face is at 9.5.
    const std::optional<Hit> hit = world.raycast({0, 0, 0}, {2, 0, 0}, 7.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, near);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.x, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
    EXPECT_FALSE(world.raycast({0, 0, 0}, {1, 0, 0}, 4.0f).has_value());
    // A zero direction gives no ray to follow and must report a miss.
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 0}).has_value());

    const std::vector<Hit> all = world.raycastAll({0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, near);
    EXPECT_EQ(all[1].collider, far);
    EXPECT_NEAR(all[1].distance, 9.5f, 1e-3f);
}

TEST_F(WorldQueries, RaycastAllReportsAMeshOnce) {
    // Two stacked triangles pierced by the same ray still make one hit on the mesh.
    MeshShape mesh;
    mesh.vertices = {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}, {-1, 1, -1}, {1, 1, -1}, {0, 1, 1}};
    mesh.indices = {0, 1, 2, 3, 4, 5};
    const ColliderId floor = addStatic(world, mesh, {0, 0, 0});
    // The ray starts at y = 5 and meets the upper triangle at y = 1 first, so the single hit must
    // carry distance 4 and not the 5 of the lower one.
    const std::vector<Hit> hits = world.raycastAll({0, 5, 0}, {0, -1, 0});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, floor);
    EXPECT_NEAR(hits[0].distance, 4.0f, 1e-3f);
}

TEST_F(WorldQueries, FiltersSkipLayersTriggersAndDisabledColliders) {
    const ColliderId onLayer2 = addStatic(world, SphereShape{0.5f}, {2, 0, 0}, 2);
    const ColliderId trigger = addStatic(world, SphereShape{0.5f}, {4, 0, 0}, 0, true);
    const ColliderId disabled = addStatic(world, SphereShape{0.5f}, {6, 0, 0});
    const ColliderId plain = addStatic(world, SphereShape{0.5f}, {8, 0, 0});
    // This sphere stays in the row at x = 6, so every expected list below also proves that a
    // disabled collider is passed over.
    world.setColliderEnabled(disabled, false);

    const auto rayIds = [&](const QueryFilter& filter) {
        std::vector<ColliderId> ids;
        // The ids keep the order of the hits, so the comparisons check nearest first as well as
        // the filtering.
        for (const Hit& h : world.raycastAll({0, 0, 0}, {1, 0, 0}, World::kUnlimited, filter)) {
            ids.push_back(h.collider);
        }
        return ids;
    };
    EXPECT_EQ(rayIds({}), (std::vector<ColliderId>{onLayer2, trigger, plain}));
    EXPECT_EQ(rayIds({~layerBit(2), true}), (std::vector<ColliderId>{trigger, plain}));
    EXPECT_EQ(rayIds({kAllLayers, false}), (std::vector<ColliderId>{onLayer2, plain}));

    const auto overlapIds = [&](const QueryFilter& filter) {
        // The query sphere spans x from 1.8 to 8.2 and so reaches into all four targets; only the
        // filter decides what is left. Sorting both sides keeps the test free of any order among
        // overlaps.
        std::vector<ColliderId> ids = world.overlapSphere({5, 0, 0}, 3.2f, filter);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    std::vector<ColliderId> expected{onLayer2, trigger, plain};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(overlapIds({}), expected);
    // The mask removes the sphere on layer 2 and the flag removes the trigger, which itself is on
    // layer 0.
    EXPECT_EQ(overlapIds({layerBit(0), false}), (std::vector<ColliderId>{plain}));
}

TEST_F(WorldQueries, QueriesSeeKinematicMovesBeforeTheNextStep) {
    const auto mover = addKinematicTrigger(world, {0, 0, 0}, 0.5f);
    world.step(0.02f);
    // No step follows the move. A query still using the pose from the last step would find the
    // body at the origin and miss it at x = 20.
    world.setBodyPose(mover.body, Pose{{20, 0, 0}});
    EXPECT_TRUE(world.overlapSphere({0, 0, 0}, 1.0f).empty());
    EXPECT_EQ(world.overlapSphere({20, 0, 0}, 1.0f).size(), 1u);
}

// The blast: a sphere of radius 2.4 swept straight up from the origin without end. It reaches
// whatever comes within 2.4 of the upward half line, and below the origin only what comes within
// 2.4 of the origin itself.
struct BlastCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    glm::vec3 at;  // centre of a target sphere of radius 0.1
    bool hit;
};

// WorldQueries already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class BlastRegion : public WorldQueries, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(BlastRegion, SphereCastUpwardCoversTheHalfBallAndTheCylinderAbove) {
    const ColliderId target = addStatic(world, SphereShape{0.1f}, GetParam().at);
    addStatic(world, BoxShape{{1, 1, 1}}, {-60, 0, 0});  // far off, widens the world
    const std::vector<Hit> hits = world.sphereCastAll({0, 0, 0}, 2.4f, {0, 1, 0});
    const bool found =
        std::any_of(hits.begin(), hits.end(), [&](const Hit& h) { return h.collider == target; });
    EXPECT_EQ(found, GetParam().hit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlastRegion,
    ::testing::Values(BlastCase{"Centre", {0, 0, 0}, true},
                      BlastCase{"HighAbove", {0, 300, 0}, true},
                      BlastCase{"AboveNearCylinderWall", {2.45f, 40, 0}, true},
                      BlastCase{"AboveOutsideCylinder", {2.55f, 40, 0}, false},
                      BlastCase{"SideAtStart", {0, 0.5f, -2.45f}, true},
                      BlastCase{"StraightBelowInside", {0, -2.25f, 0}, true},
                      BlastCase{"StraightBelowOutside", {0, -2.55f, 0}, false},
                      BlastCase{"BelowDiagonalInsideBall", {1.6f, -1.6f, 0}, true},
                      // Within the cylinder's radius but outside the ball: below is not swept.
                      BlastCase{"BelowDiagonalOutsideBall", {1.8f, -1.8f, 0}, false}),
    [](const ::testing::TestParamInfo<BlastCase>& param) { return std::string(param.param.name); });

TEST_F(WorldQueries, SphereCastGivesDistancesAlongTheSweepNearestFirst) {
    // Already overlaps the sphere at its start, which must give distance exactly 0 and sort it
    // first.
    const ColliderId inside = addStatic(world, SphereShape{0.5f}, {1, 0, 0});
    const ColliderId above = addStatic(world, SphereShape{0.1f}, {0, 10, 0});
    const ColliderId higher = addStatic(world, SphereShape{0.1f}, {1, 20, 0});
    const std::vector<Hit> hits = world.sphereCastAll({0, 0, 0}, 2.4f, {0, 3, 0});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, inside);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[1].collider, above);
    EXPECT_NEAR(hits[1].distance, 10.0f - 0.1f - 2.4f, 0.01f);
    EXPECT_EQ(hits[2].collider, higher);
    // Contact is slightly off the vertical because the target sits 1 to the side; the true height
    // is about 19.91, and the tolerance covers the gap to 19.9.
    EXPECT_NEAR(hits[2].point.y, 20.0f - std::sqrt(0.01f - 0.0f), 0.2f);
}

TEST_F(WorldQueries, SphereCastReportsEachColliderOfABody) {
    const auto body = addBody(world, BodyType::Kinematic, CapsuleShape{0.3f, 1.8f}, {0, 5, 0});
    // A second collider on the same body: the sweep must report both, not one hit per body.
    ColliderDef sensor;
    sensor.shape = SphereShape{1.0f};
    sensor.body = body.body;
    sensor.isTrigger = true;
    world.createCollider(sensor);
    const std::vector<Hit> hits = world.sphereCastAll({0, 0, 0}, 2.4f, {0, 1, 0});
    EXPECT_EQ(hits.size(), 2u);
    EXPECT_TRUE(
        std::all_of(hits.begin(), hits.end(), [&](const Hit& h) { return h.body == body.body; }));
    QueryFilter solidsOnly;
    solidsOnly.includeTriggers = false;
    EXPECT_EQ(world.sphereCastAll({0, 0, 0}, 2.4f, {0, 1, 0}, solidsOnly).size(), 1u);
}

}  // namespace
}  // namespace physics
