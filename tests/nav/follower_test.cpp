// Agents in the light follower steering, in the crowd they share with Detour's agents.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "nav/crowd.hpp"
#include "nav_test_support.hpp"
#include "neighbour_grid.hpp"

namespace nav {
namespace {

constexpr float kStep = 1.0f / 60.0f;  // the game's frame

using testing::horizontalDistance;

AgentParams follower(float radius = 0.4f) {
    AgentParams params;
    params.speed = 6.0f;
    params.radius = radius;
    params.acceleration = 20.0f;
    params.neighbourRange = 2.0f;
    params.obstacleAvoidance = false;
    params.optimizePath = false;
    params.steering = Steering::follower;
    return params;
}

class FollowerTest : public ::testing::Test {
  protected:
    FollowerTest() {
        mesh = testing::buildArena(*log.logger);
        auto created = Crowd::create(mesh, {}, log.logger);
        EXPECT_EQ(created.status, NavStatus::ok);
        crowd = std::move(created.crowd);
    }

    AgentId add(glm::vec3 position, const AgentParams& params) {
        const AgentResult added = crowd->addAgent(position, params);
        EXPECT_EQ(added.status, NavStatus::ok);
        return added.id;
    }

    // Steps the crowd, checking after each step that every agent stands on the mesh surface.
    void run(float seconds, const std::vector<AgentId>& watched) {
        for (float t = 0.0f; t < seconds; t += kStep) {
            crowd->update(kStep);
            for (const AgentId agent : watched) expectOnSurface(agent);
            if (::testing::Test::HasFailure()) return;
        }
    }

    void expectOnSurface(AgentId agent) {
        ASSERT_TRUE(crowd->isOnMesh(agent));
        const glm::vec3 at = crowd->position(agent);
        const NearestPoint ground = mesh->nearestPoint(at, {0.1f, 0.5f, 0.1f});
        ASSERT_EQ(ground.status, NavStatus::ok) << at.x << ", " << at.z;
        ASSERT_LT(glm::distance(ground.point, at), 0.01f) << at.x << ", " << at.z;
    }

    testing::LogRecorder log{"nav-test"};
    std::shared_ptr<NavMesh> mesh;
    std::unique_ptr<Crowd> crowd;
};

// In the open it walks straight there; with the middle box in the way it walks round it along
// Detour's path. Either way it stops at the destination, on the mesh all the way.
TEST_F(FollowerTest, ReachesItsDestinationStraightOrRoundABlock) {
    struct Walk {
        glm::vec3 from, to;
        float shortestWay;
    };
    const Walk walks[] = {
        {{-15.0f, 0.0f, -15.0f}, {-15.0f, 0.0f, 0.0f}, 15.0f},
        {{-6.0f, 0.0f, 0.0f}, {6.0f, 0.0f, 0.0f}, 12.3f},  // the box stands on the line
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.from.x);
        const AgentId agent = add(walk.from, follower());
        ASSERT_EQ(crowd->setDestination(agent, walk.to), NavStatus::ok);
        crowd->update(kStep);
        EXPECT_GT(crowd->remainingDistance(agent), walk.shortestWay - 0.2f);
        EXPECT_EQ(crowd->detourAgentCount(), 0);

        run(6.0f, {agent});

        EXPECT_LT(horizontalDistance(crowd->position(agent), walk.to), 0.15f);
        EXPECT_LT(crowd->remainingDistance(agent), 0.15f);
        EXPECT_LT(glm::length(crowd->velocity(agent)), 0.05f);
        EXPECT_EQ(crowd->followerFallbacks(), 0);
        crowd->removeAgent(agent);
    }
}

// A destination that moves a little every step (a slot beside someone walking) is followed
// round the block to where it ends.
TEST_F(FollowerTest, FollowsAMovingDestinationRoundABlock) {
    const AgentId agent = add({-6.0f, 0.0f, -1.0f}, follower());
    glm::vec3 slot{-4.0f, 0.0f, 0.0f};
    for (float t = 0.0f; t < 4.0f; t += kStep) {
        slot.x = std::min(6.0f, slot.x + 3.0f * kStep);
        crowd->setDestination(agent, slot);
        crowd->update(kStep);
        expectOnSurface(agent);
    }
    run(2.0f, {agent});
    EXPECT_LT(horizontalDistance(crowd->position(agent), slot), 0.15f);
}

// Twelve followers sent to one point gather round it without standing inside each other or
// inside a Detour agent standing there, which they push aside as Detour's agents would.
TEST_F(FollowerTest, GroupKeepsApartRoundOnePoint) {
    const AgentParams crowdAgent = [] {
        AgentParams params;
        params.radius = 0.4f;
        return params;
    }();
    const glm::vec3 point{10.0f, 0.0f, -2.0f};
    const AgentId standing = add(point, crowdAgent);
    std::vector<AgentId> group;
    for (int k = 0; k < 12; ++k) {
        const float x = -14.0f + 0.5f * static_cast<float>(k % 4);
        const float z = -4.0f + 0.5f * static_cast<float>(k / 4);
        group.push_back(add({x, 0.0f, z}, follower()));
        crowd->setDestination(group.back(), point);
    }
    run(8.0f, group);
    float closest = 100.0f;
    float farthest = 0.0f;
    for (std::size_t a = 0; a < group.size(); ++a) {
        const glm::vec3 at = crowd->position(group[a]);
        farthest = std::max(farthest, horizontalDistance(at, point));
        closest = std::min(closest, horizontalDistance(at, crowd->position(standing)));
        for (std::size_t b = a + 1; b < group.size(); ++b)
            closest = std::min(closest, horizontalDistance(at, crowd->position(group[b])));
    }
    // Two radii are 0.8; overlaps stay shallow (Detour's own agents come to 0.56 here).
    EXPECT_GT(closest, 0.45f);
    EXPECT_LT(farthest, 2.5f);
}

// Pressed against the floor's edge and the box by a destination beyond them, followers slide
// along them and never leave the surface.
TEST_F(FollowerTest, StaysOnTheMeshWhenSentBeyondIt) {
    std::vector<AgentId> group;
    for (int k = 0; k < 6; ++k) {
        group.push_back(add({15.0f, 0.0f, -5.0f + static_cast<float>(k)}, follower()));
        crowd->setDestination(group.back(), {25.0f, 0.0f, 0.0f});  // clamped onto the edge
    }
    const AgentId boxed = add({-5.0f, 0.0f, 0.5f}, follower());
    group.push_back(boxed);
    run(3.0f, group);
    // A destination inside the box is clamped to its border; the follower stops outside it.
    crowd->setDestination(boxed, {0.0f, 0.0f, 0.0f});
    run(3.0f, group);
    const glm::vec3 at = crowd->position(boxed);
    EXPECT_GT(std::max(std::abs(at.x), std::abs(at.z)), 2.0f);
    for (const AgentId agent : group) EXPECT_GT(crowd->position(agent).x, -20.0f);
}

// Sent to a second floor that no path reaches, a follower walks to the edge of its own and
// makes no more way: it is handed to Detour's crowd for a while, then steered as a follower
// again, and stays on its floor throughout.
TEST(FollowerBlockedTest, FallsBackToDetourAndReturns) {
    testing::LogRecorder log{"nav-test"};
    NavInput input;
    appendFloor(input.walkable, {-20.0f, 0.0f, -5.0f}, {-1.0f, 0.0f, 5.0f});
    appendFloor(input.walkable, {1.0f, 0.0f, -5.0f}, {20.0f, 0.0f, 5.0f});
    auto built = NavMesh::build(input, NavBuildSettings{}, *log.logger);
    ASSERT_EQ(built.status, NavStatus::ok);
    auto crowd = std::move(Crowd::create(built.mesh, {}, log.logger).crowd);
    const AgentId agent = crowd->addAgent({-10.0f, 0.0f, 0.0f}, follower()).id;
    ASSERT_EQ(crowd->setDestination(agent, {4.0f, 0.0f, 0.0f}), NavStatus::ok);
    int mostInDetour = 0;
    float farthestEast = -20.0f;
    for (float t = 0.0f; t < 5.0f; t += kStep) {
        crowd->update(kStep);
        mostInDetour = std::max(mostInDetour, crowd->detourAgentCount());
        farthestEast = std::max(farthestEast, crowd->position(agent).x);
    }
    EXPECT_GE(crowd->followerFallbacks(), 1);
    EXPECT_EQ(mostInDetour, 1);
    EXPECT_LT(farthestEast, -0.9f);
    // Out of Detour's crowd again once its time there is over, still after its destination.
    bool backAsFollower = false;
    for (float t = 0.0f; t < 2.5f && !backAsFollower; t += kStep) {
        crowd->update(kStep);
        backAsFollower = crowd->detourAgentCount() == 0;
    }
    EXPECT_TRUE(backAsFollower);
    EXPECT_TRUE(crowd->hasDestination(agent));
    EXPECT_TRUE(crowd->isOnMesh(agent));
}

// Changing an agent's steering keeps where it stands and where it walks to.
TEST_F(FollowerTest, SwitchingSteeringKeepsPositionAndDestination) {
    AgentParams params = follower();
    params.steering = Steering::crowd;
    const AgentId agent = add({-15.0f, 0.0f, -15.0f}, params);
    const glm::vec3 target{-15.0f, 0.0f, 5.0f};
    crowd->setDestination(agent, target);
    run(1.0f, {agent});
    for (const Steering steering : {Steering::follower, Steering::crowd, Steering::follower}) {
        const glm::vec3 was = crowd->position(agent);
        params.steering = steering;
        ASSERT_EQ(crowd->setParams(agent, params), NavStatus::ok);
        EXPECT_LT(horizontalDistance(crowd->position(agent), was), 0.01f);
        EXPECT_EQ(crowd->detourAgentCount(), steering == Steering::crowd ? 1 : 0);
        EXPECT_TRUE(crowd->hasDestination(agent));
        run(0.3f, {agent});
    }
    run(4.0f, {agent});
    EXPECT_LT(horizontalDistance(crowd->position(agent), target), 0.15f);
    ASSERT_EQ(crowd->warp(agent, {5.0f, 0.0f, 5.0f}), NavStatus::ok);
    EXPECT_FALSE(crowd->hasDestination(agent));
    EXPECT_LT(horizontalDistance(crowd->position(agent), {5.0f, 0.0f, 5.0f}), 0.01f);
    ASSERT_EQ(crowd->setEnabled(agent, false), NavStatus::ok);
    EXPECT_EQ(crowd->enabledAgentCount(), 0);
    ASSERT_EQ(crowd->setEnabled(agent, true), NavStatus::ok);
    EXPECT_TRUE(crowd->isOnMesh(agent));
}

// The grid answers every neighbour a plain search finds, also for points off its area.
TEST(NeighbourGridTest, FindsWhatAPlainSearchFinds) {
    detail::NeighbourGrid grid;
    grid.cover({-10.0f, -10.0f}, {10.0f, 10.0f}, 0.8f);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-14.0f, 14.0f);
    std::vector<glm::vec2> points(300);
    for (int round = 0; round < 2; ++round) {  // filled twice: the second fill replaces the first
        grid.clear();
        for (std::uint32_t k = 0; k < points.size(); ++k) {
            points[k] = {coordinate(random), coordinate(random)};
            grid.add({points[k], 0.4f, k});
        }
        grid.finish();
    }
    for (int probe = 0; probe < 100; ++probe) {
        const glm::vec2 at{coordinate(random), coordinate(random)};
        std::vector<bool> seen(points.size(), false);
        grid.forEachNear(at, 1.5f, [&](const detail::NeighbourGrid::Entry& e) {
            EXPECT_EQ(e.position, points[e.slot]);
            seen[e.slot] = true;
        });
        for (std::uint32_t k = 0; k < points.size(); ++k)
            EXPECT_TRUE(seen[k] || glm::length(points[k] - at) > 1.5f) << k;
    }
}

}  // namespace
}  // namespace nav
