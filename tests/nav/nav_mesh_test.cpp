/*
 * Exercises building, point lookups, raycasts and the byte form of a navigation mesh on one known
 * arena. Each fixture test builds its own mesh and log recorder, so no state passes between tests.
 * Expected positions come from the arena's outlines shifted by the agent radius, with slack
 * counted in cells, and lookups that start from a polygon are compared with the plain search as
 * the reference. Two parameterised suites damage serialised bytes or spoil build input, and expect
 * an error status, a null mesh and a log line.
 */
#include "nav/nav_mesh.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include <gtest/gtest.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "nav_test_support.hpp"

namespace nav {
namespace {

// The expected borders are computed from this value while the mesh is built from a default
// NavBuildSettings, so the two must agree.
constexpr float kRadius = 0.5f;
// Erosion and simplification work in cells, so borders sit within a cell of the ideal line.
constexpr float kCell = 0.25f;

class NavMeshTest : public ::testing::Test {
  protected:
    // Must be declared before mesh: members are initialised in declaration order, and building the
    // mesh already uses this logger.
    testing::LogRecorder log{"nav-test"};
    std::shared_ptr<NavMesh> mesh = testing::buildArena(*log.logger);
};

TEST_F(NavMeshTest, CoversTheFloorAndKeepsAgentsOffObstacles) {
    EXPECT_GT(mesh->polygonCount(), 0);
    // The floor runs from -20 to 20. Erosion by the radius moves its edge to about -19.5, and one
    // cell of slack makes the limit -19.25; the far side on z mirrors this with 19.25.
    EXPECT_LE(mesh->boundsMin().x, -20.0f + kRadius + kCell);
    EXPECT_GE(mesh->boundsMax().z, 20.0f - kRadius - kCell);

    // Asked 0.3 above open floor, the lookup must keep x and only drop the height to 0.
    const NearestPoint open = mesh->nearestPoint({-15.0f, 0.3f, -15.0f});
    ASSERT_EQ(open.status, NavStatus::ok);
    EXPECT_NEAR(open.point.x, -15.0f, 1e-3f);
    EXPECT_NEAR(open.point.y, 0.0f, 0.02f);  // the ground lies where it really is
    EXPECT_NE(open.polygon, 0u);

    // The centre of the middle box is not walkable: the nearest point lies outside the box,
    // at least the agent radius from it.
    const NearestPoint insideBox = mesh->nearestPoint({0.5f, 0.0f, 0.0f});
    ASSERT_EQ(insideBox.status, NavStatus::ok);
    // The larger of the two coordinates measures the distance from the centre of a square box.
    // With a half side of 2 the walkable border is ideally at 2.5, and the limits below are 2.25
    // and 3.0.
    const float outside = std::max(std::abs(insideBox.point.x), std::abs(insideBox.point.z));
    EXPECT_GE(outside, 2.0f + kRadius - kCell);
    EXPECT_LE(outside, 2.0f + kRadius + 2 * kCell);
}

TEST_F(NavMeshTest, PointsBeyondTheEdgeClampOrAreNotFound) {
    // One unit off the floor and about 1.5 from the eroded edge at 19.5 is still near enough to be
    // pulled back onto the mesh.
    const NearestPoint nearEdge = mesh->nearestPoint({21.0f, 0.0f, 0.0f});
    ASSERT_EQ(nearEdge.status, NavStatus::ok);
    EXPECT_NEAR(nearEdge.point.x, 20.0f - kRadius, kCell);

    EXPECT_EQ(mesh->nearestPoint({60.0f, 0.0f, 0.0f}).status, NavStatus::notFound);
    // Far under or over the floor, inside its outline: nothing is near either.
    EXPECT_EQ(mesh->nearestPoint({-15.0f, -30.0f, -15.0f}).status, NavStatus::notFound);
    EXPECT_EQ(mesh->nearestPoint({-15.0f, 30.0f, -15.0f}).status, NavStatus::notFound);
    // From x 21 a radius of 0.5 reaches only 20.5, short of the edge near 19.5, while a radius of
    // 2 reaches 19 and finds it. A negative radius is an input error, not an empty result.
    EXPECT_EQ(mesh->samplePosition({21.0f, 0.0f, 0.0f}, 0.5f).status, NavStatus::notFound);
    EXPECT_EQ(mesh->samplePosition({21.0f, 0.0f, 0.0f}, 2.0f).status, NavStatus::ok);
    EXPECT_EQ(mesh->samplePosition({0.0f, 0.0f, 0.0f}, -1.0f).status, NavStatus::invalidInput);
}

// Starting from a polygon a lookup gave before changes the cost, never the answer: points
// over that polygon, over others, inside an obstacle, past the edge, far under the floor, and
// polygon references that name nothing.
TEST_F(NavMeshTest, LookupFromAPolygonAnswersAsTheSearch) {
    const std::uint64_t known = mesh->nearestPoint({-15.0f, 0.0f, -15.0f}).polygon;
    ASSERT_NE(known, 0u);
    const glm::vec3 probes[] = {{-15.0f, 0.0f, -15.0f},   {-15.1f, 0.3f, -14.9f},
                                {-15.0f, -0.35f, -15.0f}, {15.0f, 0.0f, 15.0f},
                                {0.5f, 0.0f, 0.0f},       {21.0f, 0.0f, 0.0f},
                                {-15.0f, -30.0f, -15.0f}, {60.0f, 0.0f, 0.0f}};
    // Three starts against eight probes give 24 comparisons. A start that names no polygon must
    // not surface as an error of its own, since the status has to equal that of the plain search.
    for (const std::uint64_t from : {known, std::uint64_t{0}, std::uint64_t{0xdead'beef'0000}}) {
        for (const glm::vec3& probe : probes) {
            SCOPED_TRACE(::testing::Message()
                         << from << " " << probe.x << "," << probe.y << "," << probe.z);
            const NearestPoint searched = mesh->nearestPoint(probe);
            const NearestPoint quick = mesh->nearestPointFrom(from, probe);
            EXPECT_EQ(quick.status, searched.status);
            EXPECT_EQ(quick.polygon, searched.polygon);
            // This also runs when both report notFound, so the two lookups must leave the same
            // point in a failed result too.
            EXPECT_NEAR(glm::distance(quick.point, searched.point), 0.0f, 1e-5f);
        }
    }
}

// A point walking over the floor in short steps, each lookup starting from the polygon the last
// one found (its own, a neighbour, or farther), answers as the search does.
TEST_F(NavMeshTest, LookupFromTheLastPolygonFollowsAWalkingPoint) {
    // The fixed seed repeats the same walk from run to run, so a failing step number can be
    // reproduced.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> step(-0.6f, 0.6f);
    glm::vec3 point{-15.0f, 0.0f, -15.0f};
    std::uint64_t last = mesh->nearestPoint(point).polygon;
    for (int k = 0; k < 2000; ++k) {
        // Holding the walk within 19 keeps it inside the eroded edge at about 19.5. The boxes are
        // not avoided, so the point may also wander into places where the lookup has to move it.
        point = glm::clamp(point + glm::vec3(step(random), 0.0f, step(random)), glm::vec3(-19.0f),
                           glm::vec3(19.0f));
        point.y = 0.0f;
        const NearestPoint searched = mesh->nearestPoint(point);
        const NearestPoint quick = mesh->nearestPointFrom(last, point);
        // Fatal, because the steps after it start from what this one found; k tells at which step
        // the two lookups parted.
        ASSERT_EQ(quick.status, searched.status) << k;
        EXPECT_EQ(quick.polygon, searched.polygon) << k;
        EXPECT_NEAR(glm::distance(quick.point, searched.point), 0.0f, 1e-5f) << k;
        // After a miss the old polygon is kept, so the next lookup still starts from a real one.
        if (searched.status == NavStatus::ok) last = searched.polygon;
    }
}

TEST_F(NavMeshTest, RaycastStopsAtObstaclesAndRunsThroughOpenFloor) {
    // The ray runs along x into the near side of the middle box, whose face at -2 is widened by
    // the radius to -2.5.
    const RaycastHit blocked = mesh->raycast({-10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f});
    ASSERT_EQ(blocked.status, NavStatus::ok);
    EXPECT_TRUE(blocked.hit);
    EXPECT_NEAR(blocked.point.x, -2.0f - kRadius, 2 * kCell);
    // The fraction is the share of the whole segment covered before the hit: 7.5 of 20 units, or
    // 0.375. The slack of 0.03 equals 0.6 units, a little over two cells.
    EXPECT_NEAR(blocked.fraction, (10.0f - 2.0f - kRadius) / 20.0f, 0.03f);
    // The normal points back towards the start of the ray, so along negative x here.
    EXPECT_LT(blocked.normal.x, -0.9f);

    const RaycastHit open = mesh->raycast({-15.0f, 0.0f, -15.0f}, {-5.0f, 0.0f, -15.0f});
    ASSERT_EQ(open.status, NavStatus::ok);
    EXPECT_FALSE(open.hit);
    // Without a hit the result carries the end of the segment.
    EXPECT_NEAR(open.point.x, -5.0f, 1e-3f);

    EXPECT_EQ(mesh->raycast({60.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}).status, NavStatus::notFound);
}

TEST_F(NavMeshTest, BytesRoundTripToAnEqualMesh) {
    const std::vector<std::uint8_t> bytes = mesh->toBytes();
    auto loaded = NavMesh::fromBytes(bytes, *log.logger);
    ASSERT_EQ(loaded.status, NavStatus::ok);
    EXPECT_EQ(loaded.mesh->polygonCount(), mesh->polygonCount());
    // Writing the loaded mesh out again must give identical bytes, which shows that loading drops
    // and changes nothing.
    EXPECT_EQ(loaded.mesh->toBytes(), bytes);
    const glm::vec3 probe{0.5f, 0.0f, 0.0f};
    const NearestPoint a = mesh->nearestPoint(probe);
    const NearestPoint b = loaded.mesh->nearestPoint(probe);
    // Compared exactly, without a tolerance: the same data put through the same arithmetic must
    // give the same floats.
    EXPECT_EQ(a.point, b.point);
}

struct DamageCase {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
};

// Takes WithParamInterface rather than TestWithParam, because NavMeshTest already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class NavMeshBytesDamage : public NavMeshTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(NavMeshBytesDamage, IsRejectedWithALogLine) {
    std::vector<std::uint8_t> bytes = mesh->toBytes();
    GetParam().damage(bytes);
    auto loaded = NavMesh::fromBytes(bytes, *log.logger);
    EXPECT_EQ(loaded.status, NavStatus::corruptData);
    EXPECT_EQ(loaded.mesh, nullptr);
    EXPECT_TRUE(log.contains("serialised mesh rejected"));
}

// The first three cases change the length, the next two overwrite a byte near the front. The last
// flips one bit in the middle, which leaves the length and the front intact, so only a check over
// the contents can notice it.
INSTANTIATE_TEST_SUITE_P(
    Damage, NavMeshBytesDamage,
    ::testing::Values(DamageCase{"empty", [](auto& b) { b.clear(); }},
                      DamageCase{"truncated", [](auto& b) { b.resize(b.size() / 2); }},
                      DamageCase{"extended", [](auto& b) { b.push_back(0); }},
                      DamageCase{"wrong_magic", [](auto& b) { b[0] = 'X'; }},
                      DamageCase{"future_version", [](auto& b) { b[4] = 99; }},
                      DamageCase{"flipped_tile_byte", [](auto& b) { b[b.size() / 2] ^= 0x40; }}),
    testing::CaseName());

struct InvalidInputCase {
    const char* name;
    std::function<void(NavInput&, NavBuildSettings&)> spoil;
};

// Needs no arena mesh beforehand, since each test does its own build and expects it to be refused.
class NavMeshInvalidInput : public ::testing::TestWithParam<InvalidInputCase> {};

TEST_P(NavMeshInvalidInput, IsRefusedWithALogLine) {
    testing::LogRecorder log{"nav-test"};
    NavInput input = testing::arenaInput();
    NavBuildSettings settings;
    // Starts from input and settings that are otherwise valid, so the refusal can only come from
    // the one thing the case spoils.
    GetParam().spoil(input, settings);
    auto built = NavMesh::build(input, settings, *log.logger);
    EXPECT_EQ(built.status, NavStatus::invalidInput);
    EXPECT_EQ(built.mesh, nullptr);
    EXPECT_TRUE(log.contains("nav build"));
}

INSTANTIATE_TEST_SUITE_P(
    Spoiled, NavMeshInvalidInput,
    ::testing::Values(
        InvalidInputCase{"no_walkable", [](NavInput& i, auto&) { i.walkable = {}; }},
        InvalidInputCase{"index_past_vertices",
                         [](NavInput& i, auto&) { i.walkable.indices[1] = 1000; }},
        InvalidInputCase{"obstacle_index_past_vertices",
                         [](NavInput& i, auto&) { i.obstacles.indices.back() = 1000; }},
        InvalidInputCase{"partial_triangle",
                         [](NavInput& i, auto&) { i.walkable.indices.pop_back(); }},
        InvalidInputCase{"nan_vertex",
                         [](NavInput& i, auto&) {
                             // NaN makes every ordered comparison false, so a plain minimum and
                             // maximum check can let it through.
                             i.walkable.vertices[0].y = std::numeric_limits<float>::quiet_NaN();
                         }},
        InvalidInputCase{"zero_cell_size", [](auto&, NavBuildSettings& s) { s.cellSize = 0; }},
        InvalidInputCase{"vertical_slope_limit",
                         [](auto&, NavBuildSettings& s) { s.agentMaxSlope = 90; }},
        InvalidInputCase{"grid_too_large",
                         [](NavInput& i, auto&) {
                             // Stretches the bounds from -20 to 5000. With cells of 0.25 that is
                             // about 20,000 cells a side, or some 400 million in the grid.
                             appendFloor(i.walkable, {0, 0, 0}, {5000, 0, 5000});
                         }}),
    testing::CaseName());

TEST(NavMeshBuild, NoAreaLeftAfterErosionIsABuildFailure) {
    testing::LogRecorder log{"nav-test"};
    NavInput input;
    appendFloor(input.walkable, {0, 0, 0}, {0.6f, 0, 0.6f});
    auto built = NavMesh::build(input, NavBuildSettings{}, *log.logger);
    EXPECT_EQ(built.status, NavStatus::buildFailed);
}

}  // namespace
}  // namespace nav
