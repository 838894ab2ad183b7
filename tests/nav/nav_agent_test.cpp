/*
 * Drives NavMeshAgent components inside loaded scenes and compares what they report with where
 * their objects end up. A test gives an agent an order, lets time pass with run() or a single
 * device.tick(), then reads the object's transform, the agent's state and the counts held by
 * navigation and its crowd. Walking needs frames, while warping, enabling and scene loading are
 * checked before the next frame. The tests start in Arena with the agents Walker and Picky, and
 * two of them load another scene midway.
 */
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/math.hpp"
#include "nav_scene_fixture.hpp"

namespace nav {
namespace {

using testing::horizontalDistance;
using testing::kFrame;

class NavAgentTest : public testing::NavSceneTest {
  protected:
    void SetUp() override { load("Arena"); }
};

TEST_F(NavAgentTest, SceneLoadPutsItsAgentsOnTheNewMesh) {
    ASSERT_NE(navigation.crowd(), nullptr);
    EXPECT_EQ(navigation.meshSource(), MeshSource::built);
    // The count kept by navigation and the count of enabled crowd members are separate, so both
    // are compared with the scene's two agents.
    EXPECT_EQ(navigation.agentCount(), 2);
    EXPECT_EQ(navigation.crowd()->enabledAgentCount(), 2);

    NavMeshAgent& walker = agent("Walker");
    EXPECT_TRUE(walker.isOnNavMesh());
    EXPECT_FLOAT_EQ(walker.speed(), 5.25f);
    // Placed at 0.5 above the floor, the object is snapped onto it; baseOffset lifts another.
    EXPECT_NEAR(positionOf("Walker").y, 0.0f, 0.02f);
    EXPECT_NEAR(positionOf("Picky").y, 1.0f, 0.02f);
    EXPECT_EQ(agent("Picky").avoidancePriority(), 2);
}

TEST_F(NavAgentTest, AgentWalksAroundTheObstacleTurnsAndStopsAtTheDestination) {
    NavMeshAgent& walker = agent("Walker");
    const glm::vec3 target{10.0f, 0.0f, 0.0f};
    ASSERT_TRUE(walker.setDestination(target));
    EXPECT_TRUE(walker.hasPath());
    EXPECT_LT(horizontalDistance(walker.destination(), target), 1e-3f);
    run(0.5f);
    // The pillar stands on the straight line.
    EXPECT_GT(walker.remainingDistance(), 14.0f);
    const glm::vec3 motion = walker.velocity();
    EXPECT_GT(glm::length(motion), 2.0f);
    // Both vectors have unit length, so a dot product above 0.9 keeps the heading within about 26
    // degrees of the motion. A standing agent would fail here too, since normalizing a zero vector
    // gives NaN, which compares false.
    EXPECT_GT(glm::dot(walker.transform().forward(), glm::normalize(motion)), 0.9f);

    run(6.0f);
    EXPECT_LT(horizontalDistance(positionOf("Walker"), target), 0.2f);
    EXPECT_LT(walker.remainingDistance(), 0.2f);
    EXPECT_LT(glm::length(walker.velocity()), 0.05f);
    EXPECT_NEAR(positionOf("Walker").y, 0.0f, 0.02f);
}

TEST_F(NavAgentTest, StoppedAgentHoldsAndResumesItsPath) {
    NavMeshAgent& walker = agent("Walker");
    const glm::vec3 target{-10.0f, 0.0f, 12.0f};
    walker.setDestination(target);
    run(1.0f);
    walker.setStopped(true);
    EXPECT_TRUE(walker.isStopped());
    // This run gives the agent time to brake. Its resting place is recorded only afterwards, so
    // the 0.01 tolerance below measures drift and not the braking distance.
    run(1.5f);
    const glm::vec3 held = positionOf("Walker");
    run(1.0f);
    EXPECT_LT(horizontalDistance(positionOf("Walker"), held), 0.01f);
    // Stopping is a pause: the path and the distance left survive it, which is why
    // setStopped(false) alone is enough to finish the walk.
    EXPECT_TRUE(walker.hasPath());
    EXPECT_GT(walker.remainingDistance(), 1.0f);

    walker.setStopped(false);
    run(4.0f);
    EXPECT_LT(horizontalDistance(positionOf("Walker"), target), 0.2f);
}

TEST_F(NavAgentTest, WarpMovesTheObjectAtOnceAlsoWhileStopped) {
    NavMeshAgent& walker = agent("Walker");
    walker.setDestination({10.0f, 0.0f, 10.0f});
    run(0.5f);
    walker.setStopped(true);

    ASSERT_TRUE(walker.warp({-12.0f, 0.3f, 12.0f}));
    // No frame has passed since the warp, so the object itself must have moved within the call.
    // The requested height of 0.3 is replaced by the floor's, as the next check shows.
    EXPECT_LT(horizontalDistance(positionOf("Walker"), {-12.0f, 0.0f, 12.0f}), 1e-3f);
    EXPECT_NEAR(positionOf("Walker").y, 0.0f, 0.02f);
    // A warp drops the path but leaves the stopped state as it was.
    EXPECT_TRUE(walker.isStopped());
    EXPECT_FALSE(walker.hasPath());
    run(0.5f);
    EXPECT_LT(horizontalDistance(positionOf("Walker"), {-12.0f, 0.0f, 12.0f}), 1e-3f);

    // A stopped agent sent somewhere waits; resumed, it goes.
    walker.setDestination({-12.0f, 0.0f, 4.0f});
    run(0.5f);
    EXPECT_LT(horizontalDistance(positionOf("Walker"), {-12.0f, 0.0f, 12.0f}), 1e-3f);
    walker.setStopped(false);
    run(3.0f);
    EXPECT_LT(horizontalDistance(positionOf("Walker"), {-12.0f, 0.0f, 4.0f}), 0.2f);

    // A warp to a point far from the mesh returns false and must leave the object where it stood.
    EXPECT_FALSE(walker.warp({100.0f, 0.0f, 100.0f}));
    EXPECT_LT(horizontalDistance(positionOf("Walker"), {-12.0f, 0.0f, 4.0f}), 0.2f);
}

TEST_F(NavAgentTest, StoppingDistanceFromDataEndsTheWalkShort) {
    NavMeshAgent& picky = agent("Picky");
    EXPECT_FLOAT_EQ(picky.stoppingDistance(), 2.0f);
    const glm::vec3 target{-10.0f, 0.0f, 2.0f};
    picky.setDestination(target);
    run(6.0f);
    // The target is reached only to within the stopping distance. Less than 2.0 left shows that
    // the agent came into range, and more than 0.5 that it did not walk on to the point itself.
    const float left = horizontalDistance(positionOf("Picky"), target);
    EXPECT_LT(left, 2.0f);
    EXPECT_GT(left, 0.5f);
    EXPECT_LT(glm::length(picky.velocity()), 0.01f);
    // updateRotation false: the object keeps its heading.
    EXPECT_NEAR(engine::math::angle(picky.transform().rotation(), glm::quat(1, 0, 0, 0)), 0.0f,
                0.01f);
}

TEST_F(NavAgentTest, AgentFarFromTheMeshIsOffItAndHarmless) {
    engine::GameObject& stray = device.createObject("Stray");
    // The position is set before the component is added, so the agent comes into being with its
    // object already far from the mesh.
    stray.transform().setPosition({100.0f, 0.0f, 100.0f});
    auto& lost = stray.addComponent<NavMeshAgent>();
    EXPECT_FALSE(lost.isOnNavMesh());
    EXPECT_FALSE(lost.setDestination({0.0f, 0.0f, 10.0f}));
    lost.setStopped(true);
    lost.resetPath();
    run(0.5f);
    // The comparison is exact on purpose: an agent off the mesh must not write to its object's
    // transform at all, not even a rounded copy of the same position.
    EXPECT_EQ(stray.transform().position(), glm::vec3(100.0f, 0.0f, 100.0f));
    EXPECT_EQ(lost.velocity(), glm::vec3(0.0f));
    EXPECT_EQ(lost.remainingDistance(), 0.0f);
    EXPECT_FALSE(lost.hasPath());

    // Dropped far below the floor, a walking agent leaves the mesh too; a warp brings it back.
    NavMeshAgent& walker = agent("Walker");
    walker.setDestination({10.0f, 0.0f, 10.0f});
    walker.transform().setPosition({-10.0f, -30.0f, 0.0f});
    run(0.5f);
    EXPECT_FALSE(walker.isOnNavMesh());
    EXPECT_EQ(positionOf("Walker"), glm::vec3(-10.0f, -30.0f, 0.0f));
    ASSERT_TRUE(walker.warp({-10.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(walker.isOnNavMesh());
    // This agent has not been on the mesh until now, so a warp has to be able to place it for the
    // first time as well as bring one back.
    EXPECT_TRUE(lost.warp({12.0f, 0.0f, -12.0f}));
    EXPECT_TRUE(lost.isOnNavMesh());
}

TEST_F(NavAgentTest, AgentMovedByHandWalksOnFromThere) {
    NavMeshAgent& walker = agent("Walker");
    const glm::vec3 target{12.0f, 0.0f, -12.0f};
    walker.setDestination(target);
    run(0.5f);
    walker.transform().setPosition({6.0f, 0.0f, -12.0f});
    device.tick(kFrame);
    // One frame is enough to tell whether the crowd took over the new position or wrote its old
    // one back. The 0.3 leaves room for the step walked in that frame.
    EXPECT_LT(horizontalDistance(positionOf("Walker"), {6.0f, 0.0f, -12.0f}), 0.3f);
    // Unlike a warp, moving the transform by hand keeps the path, and the walk goes on to the same
    // target.
    EXPECT_TRUE(walker.hasPath());
    run(3.0f);
    EXPECT_LT(horizontalDistance(positionOf("Walker"), target), 0.2f);
}

TEST_F(NavAgentTest, DisabledAgentLeavesTheCrowdAndComesBackWhereItsObjectIs) {
    NavMeshAgent& walker = agent("Walker");
    walker.setDestination({-10.0f, 0.0f, 12.0f});
    walker.setStopped(true);
    run(0.2f);
    walker.setStopped(false);
    run(0.5f);

    walker.setEnabled(false);
    EXPECT_FALSE(walker.isOnNavMesh());
    EXPECT_FALSE(walker.hasPath());
    EXPECT_EQ(navigation.crowd()->enabledAgentCount(), 1);
    // While disabled, the agent refuses orders by returning false, even though the points asked
    // for are ones it could use when enabled.
    EXPECT_FALSE(walker.setDestination({0.0f, 0.0f, 12.0f}));
    EXPECT_FALSE(walker.warp({0.0f, 0.0f, 12.0f}));
    // Carried somewhere while off.
    walker.transform().setPosition({10.0f, 2.0f, -5.0f});
    run(0.5f);
    // The height of 2.0 must survive as well: nothing may pull the object to the floor while its
    // agent is off.
    EXPECT_EQ(positionOf("Walker"), glm::vec3(10.0f, 2.0f, -5.0f));

    walker.setEnabled(true);
    EXPECT_TRUE(walker.isOnNavMesh());
    // Enabling puts the agent on the mesh below its object at once, bringing the height from 2.0
    // to 0 before any frame runs.
    EXPECT_LT(horizontalDistance(positionOf("Walker"), {10.0f, 0.0f, -5.0f}), 1e-3f);
    EXPECT_NEAR(positionOf("Walker").y, 0.0f, 0.02f);
    ASSERT_TRUE(walker.setDestination({10.0f, 0.0f, -12.0f}));
    run(3.0f);
    EXPECT_LT(horizontalDistance(positionOf("Walker"), {10.0f, 0.0f, -12.0f}), 0.2f);
}

TEST_F(NavAgentTest, DeactivatedObjectsAgentReturnsWithItsObject) {
    NavMeshAgent& walker = agent("Walker");
    walker.setDestination({-10.0f, 0.0f, 12.0f});
    run(0.5f);
    walker.gameObject().setActive(false);
    // Deactivating the object takes its agent out of navigation's count immediately, without
    // waiting for a frame.
    EXPECT_EQ(navigation.agentCount(), 1);
    run(0.5f);
    walker.gameObject().setActive(true);
    EXPECT_EQ(navigation.agentCount(), 2);
    EXPECT_TRUE(walker.isOnNavMesh());
    ASSERT_TRUE(walker.setDestination({-10.0f, 0.0f, 12.0f}));
    run(4.0f);
    EXPECT_LT(horizontalDistance(positionOf("Walker"), {-10.0f, 0.0f, 12.0f}), 0.2f);
}

TEST_F(NavAgentTest, DestroyedDuringMovementLeavesTheOthersWalking) {
    NavMeshAgent& walker = agent("Walker");
    NavMeshAgent& picky = agent("Picky");
    walker.setDestination({10.0f, 0.0f, 0.0f});
    picky.setDestination({-10.0f, 0.0f, 10.0f});
    run(0.5f);
    // The plain reference dangles once the frame ends, so the test asks this Ref, which turns
    // false when its component is gone, and does not touch walker after the tick.
    const engine::Ref<NavMeshAgent> gone(walker);
    device.destroy(walker.gameObject());
    walker.setDestination({0.0f, 0.0f, 12.0f});  // still usable until the end of the frame
    device.tick(kFrame);
    EXPECT_FALSE(gone);
    EXPECT_EQ(navigation.agentCount(), 1);
    // The crowd is checked apart from navigation's count, because an agent left behind there would
    // still push the others about.
    EXPECT_EQ(navigation.crowd()->agentCount(), 1);
    run(5.0f);
    // Picky has a stopping distance of 2.0, so it counts as arrived anywhere inside that range.
    EXPECT_LT(horizontalDistance(positionOf("Picky"), {-10.0f, 0.0f, 10.0f}), 2.0f);
}

TEST_F(NavAgentTest, AgentDestroyedInsideItsOwnFrameTickIsRemovedCleanly) {
    // Instantiated, sent off and destroyed within one frame.
    engine::GameObject* minion = device.instantiate("Minion", {5.0f, 0.0f, -10.0f});
    ASSERT_NE(minion, nullptr);
    auto* agent = minion->getComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    // The agent is on the mesh as soon as instantiate returns, so the destruction below has a real
    // crowd member with a path to remove.
    EXPECT_TRUE(agent->isOnNavMesh());
    agent->setDestination({5.0f, 0.0f, 10.0f});
    device.destroy(*minion);
    device.tick(kFrame);
    // Only Walker and Picky remain.
    EXPECT_EQ(navigation.agentCount(), 2);
    EXPECT_EQ(navigation.crowd()->agentCount(), 2);
}

TEST_F(NavAgentTest, SettersRefuseValuesOutOfRangeAndApplyTheRest) {
    NavMeshAgent& walker = agent("Walker");
    walker.setSpeed(-1.0f);
    walker.setRadius(0.0f);
    walker.setAvoidancePriority(100);
    // NaN compares false with everything, so a check written only as "less than zero" would let it
    // through.
    walker.setStoppingDistance(std::nanf(""));
    EXPECT_FLOAT_EQ(walker.speed(), 5.25f);
    EXPECT_FLOAT_EQ(walker.radius(), 0.5f);
    EXPECT_EQ(walker.avoidancePriority(), 50);
    EXPECT_FLOAT_EQ(walker.stoppingDistance(), 0.0f);
    EXPECT_TRUE(log.contains("speed -1 refused"));

    walker.setSpeed(1.0f);
    walker.setDestination({10.0f, 0.0f, -10.0f});
    run(2.0f);
    // The accepted speed replaces 5.25 as the limit. The lower bound below makes sure that the
    // agent is really walking and does not pass by standing still.
    EXPECT_LE(glm::length(walker.velocity()), 1.0f + 1e-3f);
    EXPECT_GT(glm::length(walker.velocity()), 0.5f);
}

TEST_F(NavAgentTest, FourHundredAgentsShareTheCrowd) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-14.0f, 14.0f);
    std::vector<NavMeshAgent*> minions;
    for (int i = 0; i < 400; ++i) {
        // Elements in braces are evaluated left to right, so x is drawn before z and the fixed
        // seed gives the same layout on each run with the same library.
        const glm::vec3 at{coordinate(random), 0.0f, coordinate(random)};
        engine::GameObject* minion = device.instantiate("Minion", at);
        ASSERT_NE(minion, nullptr);
        minions.push_back(minion->getComponent<NavMeshAgent>());
    }
    // The 400 minions join the scene's own two agents.
    EXPECT_EQ(navigation.crowd()->enabledAgentCount(), 402);
    for (NavMeshAgent* minion : minions)
        minion->setDestination({coordinate(random), 0.0f, coordinate(random)});
    run(3.0f);
    int walking = 0;
    for (NavMeshAgent* minion : minions) {
        ASSERT_TRUE(minion->isOnNavMesh());
        const glm::vec3 p = minion->transform().position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        // Starts and destinations lie within 14 of the centre, which leaves one unit for being
        // pushed outwards by the crowd.
        EXPECT_LE(std::abs(p.x), 15.0f);
        EXPECT_LE(std::abs(p.z), 15.0f);
        walking += glm::length(minion->velocity()) > 0.1f ? 1 : 0;
    }
    // Half is enough, since some minions may have arrived by now or be held up by others.
    EXPECT_GT(walking, 200);
}

TEST_F(NavAgentTest, SceneWithoutSurfacesHasNoCrowdAndItsAgentsAreOff) {
    load("Bare");
    EXPECT_EQ(navigation.crowd(), nullptr);
    EXPECT_EQ(navigation.mesh(), nullptr);
    NavMeshAgent& lost = agent("Lost");
    EXPECT_FALSE(lost.isOnNavMesh());
    EXPECT_FALSE(lost.setDestination({1.0f, 0.0f, 1.0f}));
    EXPECT_FALSE(lost.warp({1.0f, 0.0f, 1.0f}));
    // Without a mesh the agent has no destination to report and answers with its object's own
    // position.
    EXPECT_EQ(lost.destination(), lost.transform().position());
    // Nothing is checked after this run; the frames only have to pass without a crowd.
    run(0.2f);
}

TEST_F(NavAgentTest, AgentOfAnObjectThatOutlivesTheSceneJoinsTheNextCrowd) {
    NavMeshAgent& walker = agent("Walker");
    // This has to come before the load, which would otherwise destroy Walker with its scene and
    // leave the reference dangling.
    device.dontDestroyOnLoad(walker.gameObject());
    walker.setDestination({10.0f, 0.0f, 0.0f});
    run(0.3f);
    walker.transform().setPosition({-2.0f, 0.0f, -2.0f});  // over the next scene's ground
    load("Terrace");
    EXPECT_EQ(navigation.agentCount(), 1);
    EXPECT_TRUE(walker.isOnNavMesh());
    // The path does not carry over to the new mesh, so the agent needs a fresh destination.
    EXPECT_FALSE(walker.hasPath());
    ASSERT_TRUE(walker.setDestination({3.0f, 0.0f, 3.0f}));
    run(2.0f);
    EXPECT_LT(horizontalDistance(positionOf("Walker"), {3.0f, 0.0f, 3.0f}), 0.2f);
}

}  // namespace
}  // namespace nav
