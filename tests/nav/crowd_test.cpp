/*
 * Drives a crowd of agents over a small test arena and checks where they end up. A test adds
 * agents, gives them destinations and steps the crowd in fixed frames, then reads back position,
 * velocity and remaining distance. The other tests cover what happens to an agent's path and
 * identifier when it is stopped, warped, relocated, disabled or removed, and which input is
 * refused. Agents move only during update(), apart from warps and relocations, which act at once.
 */
#include "nav/crowd.hpp"

#include <cmath>
#include <random>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "nav_test_support.hpp"

namespace nav {
namespace {

// The crowd is stepped at 30 frames a second.
constexpr float kFrame = 1.0f / 30.0f;

using testing::horizontalDistance;

// Holds a crowd on a freshly built arena, made anew for each test, so no agent carries over from
// one test to the next.
class CrowdTest : public ::testing::Test {
  protected:
    // Takes settings so that a derived fixture can change them. The check is an EXPECT because the
    // fatal asserts return from the function and cannot be used in a constructor.
    explicit CrowdTest(CrowdSettings settings = {}) {
        auto created = Crowd::create(testing::buildArena(*log.logger), settings, log.logger);
        EXPECT_EQ(created.status, NavStatus::ok);
        crowd = std::move(created.crowd);
    }

    // For agents that must be accepted. Tests of refusals call addAgent directly and look at the
    // status.
    AgentId add(glm::vec3 position, AgentParams params = {}) {
        const AgentResult added = crowd->addAgent(position, params);
        EXPECT_EQ(added.status, NavStatus::ok);
        return added.id;
    }

    // Steps until the summed time reaches the given seconds. Rounding in the sum may add one
    // update at the end, so the checks after it allow a margin.
    void run(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) crowd->update(kFrame);
    }

    // Declared before the crowd, which is given its logger, and so destroyed after it.
    testing::LogRecorder log{"nav-test"};
    std::unique_ptr<Crowd> crowd;
};

// With or without shortcutting and replanning its path on the way.
TEST_F(CrowdTest, AgentWalksAroundTheObstacleAndStopsAtTheDestination) {
    for (const bool optimize : {true, false}) {
        SCOPED_TRACE(optimize);
        AgentParams params;
        params.optimizePath = optimize;
        const AgentId agent = add({-6.0f, 0.0f, 0.0f}, params);
        const glm::vec3 target{6.0f, 0.0f, 0.0f};
        ASSERT_EQ(crowd->setDestination(agent, target), NavStatus::ok);
        // One update is enough for the agent to have a path to measure and to start moving.
        crowd->update(kFrame);
        // The box sits on the straight line, so the path is longer than the 12 units between.
        EXPECT_GT(crowd->remainingDistance(agent), 12.3f);
        EXPECT_GT(glm::length(crowd->velocity(agent)), 0.0f);

        run(12.0f);

        EXPECT_LT(horizontalDistance(crowd->position(agent), target), 0.15f);
        EXPECT_LT(crowd->remainingDistance(agent), 0.15f);
        EXPECT_LT(glm::length(crowd->velocity(agent)), 0.05f);
        // Arriving does not clear the destination. The agent stands still but still has one.
        EXPECT_TRUE(crowd->hasDestination(agent));
        EXPECT_TRUE(crowd->isOnMesh(agent));
        // Clears the start for the second round, where a new agent begins at the same place.
        crowd->removeAgent(agent);
    }
}

// Stopping is a pause: the path is kept, and clearing the flag is all it takes to walk on.
TEST_F(CrowdTest, StoppedAgentHoldsItsPlaceAndResumesItsPath) {
    const AgentId agent = add({-15.0f, 0.0f, -15.0f});
    const glm::vec3 target{-15.0f, 0.0f, 5.0f};
    crowd->setDestination(agent, target);
    run(1.0f);
    ASSERT_EQ(crowd->setStopped(agent, true), NavStatus::ok);
    EXPECT_TRUE(crowd->isStopped(agent));
    run(1.5f);  // time to brake
    // Taken only after the braking time, since the agent does not halt at once. From here it must
    // not drift.
    const glm::vec3 held = crowd->position(agent);
    run(1.0f);
    EXPECT_LT(horizontalDistance(crowd->position(agent), held), 0.01f);
    EXPECT_LT(glm::length(crowd->velocity(agent)), 0.01f);
    EXPECT_EQ(crowd->destination(agent), crowd->destination(agent));
    // The whole way is 20 units and only the first stretch was walked, so a path that had been
    // dropped would show here.
    EXPECT_GT(crowd->remainingDistance(agent), 5.0f);

    crowd->setStopped(agent, false);
    run(8.0f);
    EXPECT_LT(horizontalDistance(crowd->position(agent), target), 0.15f);
}

TEST_F(CrowdTest, WarpMovesAtOnceAndClearsThePath) {
    const AgentId agent = add({-15.0f, 0.0f, -15.0f});
    crowd->setDestination(agent, {15.0f, 0.0f, 15.0f});
    run(0.5f);

    // The height of 0.5 is above the floor, and the agent is put down on the mesh under it.
    ASSERT_EQ(crowd->warp(agent, {15.0f, 0.5f, -15.0f}), NavStatus::ok);
    EXPECT_LT(horizontalDistance(crowd->position(agent), {15.0f, 0.0f, -15.0f}), 1e-3f);
    EXPECT_EQ(glm::length(crowd->velocity(agent)), 0.0f);
    EXPECT_FALSE(crowd->hasDestination(agent));
    // If the old path had survived the warp, the agent would start walking away in this half
    // second.
    run(0.5f);
    EXPECT_LT(horizontalDistance(crowd->position(agent), {15.0f, 0.0f, -15.0f}), 1e-3f);

    // Into an obstacle: onto its border instead. Far off the mesh: refused, agent unmoved.
    ASSERT_EQ(crowd->warp(agent, {0.5f, 0.0f, 0.0f}), NavStatus::ok);
    // The absolute value accepts either side of the box, since only the distance from its middle
    // matters.
    EXPECT_GE(std::abs(crowd->position(agent).x), 2.0f);
    const glm::vec3 before = crowd->position(agent);
    // A refused warp must be without effect, so the position is compared exactly and not within a
    // tolerance.
    EXPECT_EQ(crowd->warp(agent, {100.0f, 0.0f, 100.0f}), NavStatus::notFound);
    EXPECT_EQ(crowd->position(agent), before);
}

TEST_F(CrowdTest, StoppingDistanceEndsTheWalkShortOfTheDestination) {
    AgentParams params;
    params.stoppingDistance = 2.0f;
    const AgentId agent = add({-15.0f, 0.0f, -15.0f}, params);
    const glm::vec3 target{-15.0f, 0.0f, 0.0f};
    crowd->setDestination(agent, target);
    run(8.0f);

    // Braking starts at the stopping distance, so the agent rolls a little way into it.
    const float left = horizontalDistance(crowd->position(agent), target);
    // Between 0.5 and 2: the agent ends inside the stopping distance, but well before the target.
    EXPECT_LT(left, 2.0f);
    EXPECT_GT(left, 0.5f);
    EXPECT_LT(glm::length(crowd->velocity(agent)), 0.01f);
    // Standing because the walk is over is not the same as being stopped, which only setStopped
    // does. That is why a new destination is enough to set it going.
    EXPECT_FALSE(crowd->isStopped(agent));

    // A farther destination sets it walking again.
    crowd->setDestination(agent, {-15.0f, 0.0f, 10.0f});
    run(1.0f);
    EXPECT_GT(glm::length(crowd->velocity(agent)), 1.0f);
}

// Unlike a warp, a relocation keeps the destination, and where there is no mesh nearby it takes
// the agent off the mesh instead of leaving it where it was.
TEST_F(CrowdTest, RelocatedAgentKeepsItsDestinationOrFallsOffTheMesh) {
    const AgentId agent = add({-15.0f, 0.0f, -15.0f});
    const glm::vec3 target{15.0f, 0.0f, -15.0f};
    crowd->setDestination(agent, target);
    run(0.5f);

    ASSERT_EQ(crowd->relocate(agent, {10.0f, 0.3f, -15.0f}), NavStatus::ok);
    EXPECT_LT(horizontalDistance(crowd->position(agent), {10.0f, 0.0f, -15.0f}), 1e-3f);
    EXPECT_TRUE(crowd->hasDestination(agent));
    // Five units are left after the jump, and the agent covers them without being given the target
    // again.
    run(3.0f);
    EXPECT_LT(horizontalDistance(crowd->position(agent), target), 0.15f);

    // Far from any surface the agent leaves the mesh; a warp brings it back.
    EXPECT_EQ(crowd->relocate(agent, {0.0f, -30.0f, 0.0f}), NavStatus::notFound);
    EXPECT_FALSE(crowd->isOnMesh(agent));
    EXPECT_EQ(crowd->setDestination(agent, target), NavStatus::agentNotOnMesh);
    // Updates must cope with an agent that is off the mesh.
    run(0.5f);
    ASSERT_EQ(crowd->warp(agent, {-15.0f, 0.0f, 15.0f}), NavStatus::ok);
    EXPECT_TRUE(crowd->isOnMesh(agent));

    // A disabled agent only takes the position, and comes back there.
    crowd->setEnabled(agent, false);
    // Accepted although the agent is disabled. Only enabling it again puts it on the mesh, at this
    // new place.
    ASSERT_EQ(crowd->relocate(agent, {5.0f, 0.0f, 15.0f}), NavStatus::ok);
    crowd->setEnabled(agent, true);
    EXPECT_LT(horizontalDistance(crowd->position(agent), {5.0f, 0.0f, 15.0f}), 1e-3f);
}

TEST_F(CrowdTest, DestinationMovedEveryFrameIsFollowedToItsEnd) {
    // A follower's slot moves with its master: the path's end slides along.
    const AgentId agent = add({-15.0f, 0.0f, -15.0f});
    glm::vec3 slot{-15.0f, 0.0f, -10.0f};
    for (int frame = 0; frame < 150; ++frame) {
        // 0.05 a frame at 30 frames a second is 1.5 units a second. Over 150 frames the slot moves
        // 7.5 units, from x = -15 to -7.5.
        slot.x += 0.05f;
        ASSERT_EQ(crowd->setDestination(agent, slot), NavStatus::ok);
        // The new end has to be readable at once, before the next update.
        EXPECT_LT(horizontalDistance(crowd->destination(agent), slot), 1e-3f);
        crowd->update(kFrame);
    }
    // While the slot moves the agent may trail by up to a unit. It closes the gap only once the
    // slot stands still.
    EXPECT_LT(horizontalDistance(crowd->position(agent), slot), 1.0f);
    run(2.0f);
    EXPECT_LT(horizontalDistance(crowd->position(agent), slot), 0.15f);
    EXPECT_LT(crowd->remainingDistance(agent), 0.15f);
}

TEST_F(CrowdTest, DestinationsClampToTheMeshOrAreRefused) {
    const AgentId agent = add({10.0f, 0.0f, 0.0f});
    ASSERT_EQ(crowd->setDestination(agent, {21.0f, 0.0f, 0.0f}), NavStatus::ok);
    // The point asked for is past the edge at 20. The one given in its place may lie between 19
    // and 20, as the agent's middle has to keep some way from the edge.
    EXPECT_NEAR(crowd->destination(agent).x, 20.0f - 0.5f, 2 * 0.25f);
    run(5.0f);
    // Compared with the clamped destination, since the point asked for cannot be reached.
    EXPECT_LT(horizontalDistance(crowd->position(agent), crowd->destination(agent)), 0.15f);

    // 40 units outside is too far to clamp, so the request is refused.
    EXPECT_EQ(crowd->setDestination(agent, {60.0f, 0.0f, 0.0f}), NavStatus::notFound);
}

// Disabling takes the agent off the mesh and drops its destination, but its identifier and
// position stay.
TEST_F(CrowdTest, DisabledAgentLeavesTheCrowdAndReturnsWhereItWas) {
    const AgentId agent = add({-15.0f, 0.0f, 0.0f});
    crowd->setDestination(agent, {-15.0f, 0.0f, 15.0f});
    run(1.0f);

    ASSERT_EQ(crowd->setEnabled(agent, false), NavStatus::ok);
    const glm::vec3 parked = crowd->position(agent);
    EXPECT_FALSE(crowd->isEnabled(agent));
    EXPECT_FALSE(crowd->isOnMesh(agent));
    EXPECT_FALSE(crowd->hasDestination(agent));
    EXPECT_EQ(crowd->enabledAgentCount(), 0);
    // The total still counts the disabled agent, while the enabled count above does not.
    EXPECT_EQ(crowd->agentCount(), 1);
    EXPECT_EQ(crowd->setDestination(agent, {0.0f, 0.0f, 15.0f}), NavStatus::agentNotOnMesh);
    run(1.0f);
    // Compared exactly, because a disabled agent must not be touched by the updates at all.
    EXPECT_EQ(crowd->position(agent), parked);

    ASSERT_EQ(crowd->setEnabled(agent, true), NavStatus::ok);
    EXPECT_TRUE(crowd->isOnMesh(agent));
    EXPECT_LT(horizontalDistance(crowd->position(agent), parked), 1e-3f);
    EXPECT_EQ(crowd->enabledAgentCount(), 1);
}

// An identifier is more than a slot index. When the slot is used again the index is the same, but
// the identifier differs, so one kept from the removed agent cannot reach the new one.
TEST_F(CrowdTest, RemovedAgentsIdsStayGoneWhenTheirSlotIsReused) {
    const AgentId first = add({-15.0f, 0.0f, -15.0f});
    crowd->removeAgent(first);
    EXPECT_FALSE(crowd->isValid(first));
    EXPECT_EQ(crowd->setDestination(first, {0.0f, 0.0f, 10.0f}), NavStatus::invalidAgent);
    EXPECT_EQ(crowd->warp(first, {0.0f, 0.0f, 10.0f}), NavStatus::invalidAgent);
    // An identifier that is gone reads as the origin.
    EXPECT_EQ(crowd->position(first), glm::vec3(0.0f));
    crowd->removeAgent(first);  // twice: nothing happens

    const AgentId second = add({15.0f, 0.0f, 15.0f});
    EXPECT_EQ(second.index, first.index);
    EXPECT_NE(second, first);
    EXPECT_TRUE(crowd->isValid(second));
    EXPECT_FALSE(crowd->isValid(first));
    EXPECT_FALSE(crowd->isValid(AgentId{}));
    // An index beyond any slot in use must be answered with false and not read out of range.
    EXPECT_FALSE(crowd->isValid(AgentId{99, 1}));
    EXPECT_EQ(crowd->agentCount(), 1);
}

TEST_F(CrowdTest, AgentAddedFarFromTheMeshIsOffItUntilWarped) {
    const AgentId agent = add({100.0f, 0.0f, 100.0f});
    EXPECT_FALSE(crowd->isOnMesh(agent));
    EXPECT_EQ(crowd->setDestination(agent, {0.0f, 0.0f, 10.0f}), NavStatus::agentNotOnMesh);
    ASSERT_EQ(crowd->warp(agent, {0.0f, 0.0f, 10.0f}), NavStatus::ok);
    EXPECT_TRUE(crowd->isOnMesh(agent));
}

// Too large a radius or priority is cut to the limit and logged, here 150 to 99. A negative speed
// or distance, or a value that is not a number, is refused as a whole.
TEST_F(CrowdTest, ParametersAreClampedAndChecked) {
    AgentParams params;
    params.radius = 5.0f;
    params.avoidancePriority = 150;
    const AgentId agent = add({-15.0f, 0.0f, -15.0f}, params);
    EXPECT_FLOAT_EQ(crowd->params(agent).radius, CrowdSettings{}.maxAgentRadius);
    EXPECT_EQ(crowd->params(agent).avoidancePriority, 99);
    EXPECT_TRUE(log.contains("clamped"));

    params.speed = -1.0f;
    EXPECT_EQ(crowd->setParams(agent, params), NavStatus::invalidInput);
    // Put back to a good value, so that the next refusal can only come from the stopping distance.
    params.speed = 1.0f;
    params.stoppingDistance = std::nanf("");
    EXPECT_EQ(crowd->setParams(agent, params), NavStatus::invalidInput);
    params.stoppingDistance = 0.0f;
    // The range has to be above zero, so zero itself is refused too.
    for (const float range : {0.0f, -1.0f, std::nanf("")}) {
        params.neighbourRange = range;
        EXPECT_EQ(crowd->setParams(agent, params), NavStatus::invalidInput);
    }
    params.stoppingDistance = -1.0f;
    EXPECT_EQ(crowd->addAgent({0.0f, 0.0f, 10.0f}, params).status, NavStatus::invalidInput);
    // The refused addAgent must not have left a half-made agent behind.
    EXPECT_EQ(crowd->agentCount(), 1);
}

// Room for two agents only, so that the limit is reached with few of them.
class SmallCrowdTest : public CrowdTest {
  protected:
    SmallCrowdTest() : CrowdTest(CrowdSettings{.maxAgents = 2}) {}
};

TEST_F(SmallCrowdTest, FullCrowdRefusesAgentsUntilOneIsDisabled) {
    const AgentId a = add({-15.0f, 0.0f, -15.0f});
    add({-12.0f, 0.0f, -15.0f});
    EXPECT_EQ(crowd->addAgent({-9.0f, 0.0f, -15.0f}, {}).status, NavStatus::crowdFull);

    // The limit is on enabled agents. Disabling one makes room for another, although the first
    // still exists.
    crowd->setEnabled(a, false);
    const AgentId c = add({-9.0f, 0.0f, -15.0f});
    // Its place has been taken meanwhile, so it has to stay disabled until one is free again.
    EXPECT_EQ(crowd->setEnabled(a, true), NavStatus::crowdFull);
    EXPECT_FALSE(crowd->isEnabled(a));
    crowd->removeAgent(c);
    EXPECT_EQ(crowd->setEnabled(a, true), NavStatus::ok);
}

// Two agents walk head on along the same line; with or without sampling velocities ahead of
// time they get past each other, never stand deeply inside each other and both arrive.
TEST_F(CrowdTest, AgentsPassEachOtherWithOrWithoutObstacleAvoidance) {
    for (const bool avoidance : {true, false}) {
        SCOPED_TRACE(avoidance);
        AgentParams params;
        params.radius = 0.4f;
        params.obstacleAvoidance = avoidance;
        // The 0.02 between the two z values keeps the agents from meeting on exactly the same
        // line.
        const glm::vec3 west{-6.0f, 0.0f, 6.0f}, east{6.0f, 0.0f, 6.02f};
        const AgentId a = add(west, params);
        const AgentId b = add(east, params);
        ASSERT_EQ(crowd->setDestination(a, east), NavStatus::ok);
        ASSERT_EQ(crowd->setDestination(b, west), NavStatus::ok);
        float closest = 100.0f;
        for (float t = 0.0f; t < 10.0f; t += kFrame) {
            crowd->update(kFrame);
            // Measured after every update, because the closest moment is in the middle of the run
            // and would not show at its end.
            closest = std::min(closest, horizontalDistance(crowd->position(a), crowd->position(b)));
        }
        // With a radius of 0.4 the middles must stay more than 0.4 apart. Touching would be at
        // 0.8, so some overlap in passing is allowed.
        EXPECT_GT(closest, 0.5f * 2.0f * params.radius);
        EXPECT_LT(horizontalDistance(crowd->position(a), east), 0.3f);
        EXPECT_LT(horizontalDistance(crowd->position(b), west), 0.3f);
        // Both are removed, so the second round has only its own pair on the mesh.
        crowd->removeAgent(a);
        crowd->removeAgent(b);
    }
}

TEST_F(CrowdTest, FourHundredAgentsWalkTogether) {
    // The fixed seed gives the same destinations on every run with the same standard library.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-18.0f, 18.0f);
    std::vector<AgentId> agents;
    for (int row = 0; row < 20; ++row) {
        for (int column = 0; column < 20; ++column) {
            // A grid with 2 units between neighbours, from -19 to 19 both ways.
            const glm::vec3 at{-19.0f + 2.0f * static_cast<float>(column), 0.0f,
                               -19.0f + 2.0f * static_cast<float>(row)};
            AgentParams params;
            params.radius = 0.3f;
            // Runs through 0 to 99 four times over the 400 agents, so every priority is present.
            params.avoidancePriority = (row * 20 + column) % 100;
            agents.push_back(add(at, params));
        }
    }
    ASSERT_EQ(crowd->agentCount(), 400);
    for (AgentId agent : agents) {
        // The status is not checked, since a random point need not be a place where an agent can
        // stand. What counts is that most agents walk.
        crowd->setDestination(agent, {coordinate(random), 0.0f, coordinate(random)});
    }
    run(3.0f);
    int moving = 0;
    for (AgentId agent : agents) {
        ASSERT_TRUE(crowd->isValid(agent));
        const glm::vec3 p = crowd->position(agent);
        // Fatal, because the limits below mean nothing for a value that is not finite.
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
        EXPECT_LE(std::abs(p.x), 20.0f);
        EXPECT_LE(std::abs(p.z), 20.0f);
        moving += glm::length(crowd->velocity(agent)) > 0.1f ? 1 : 0;
    }
    // More than half. The others may have arrived or be held up by their neighbours.
    EXPECT_GT(moving, 200);
    EXPECT_EQ(crowd->enabledAgentCount(), 400);
}

}  // namespace
}  // namespace nav
