/*
 * Checks how an agent is turned toward its motion and how a move made from outside is told from
 * rounding noise. The turning cases are rows of a table, all run through one test body that starts
 * facing +z and compares the result with an expected yaw.
 */
#include "agent_motion.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/math.hpp"
#include "nav_test_support.hpp"

namespace nav {
namespace {

// One row: a motion, the largest turn allowed, and the yaw that must come out.
struct TurnCase {
    const char* name;
    glm::vec3 velocity;
    float maxDegrees;
    float expectedYaw;  // degrees from +z toward +x
};

class TurnTowardMotionTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnTowardMotionTest, TurnsByAtMostTheStep) {
    const TurnCase& c = GetParam();
    const glm::quat start(1.0f, 0.0f, 0.0f, 0.0f);  // facing +z
    const glm::quat turned = turnTowardMotion(start, c.velocity, c.maxDegrees);
    EXPECT_NEAR(engine::math::angle(turned, engine::math::euler({0.0f, c.expectedYaw, 0.0f})), 0.0f,
                0.05f);
    // Never a tilt: the object stays upright whatever the motion's slope.
    EXPECT_NEAR(glm::dot(turned * engine::math::kUp, engine::math::kUp), 1.0f, 1e-5f);
}

// A motion of about 0.07 units across is too slow to turn for, and a straight fall has no
// direction across. Toward +x the full turn is 90 degrees, of which a step of 10 allows only 10.
// The climb has its level part along +z, where the agent already faces.
INSTANTIATE_TEST_SUITE_P(
    Cases, TurnTowardMotionTest,
    ::testing::Values(TurnCase{"StandingKeepsItsHeading", {0.05f, 0.0f, 0.05f}, 180.0f, 0.0f},
                      TurnCase{"FallingKeepsItsHeading", {0.0f, -9.0f, 0.0f}, 180.0f, 0.0f},
                      TurnCase{"LargeStepFacesTheMotion", {3.0f, 0.0f, 0.0f}, 180.0f, 90.0f},
                      TurnCase{"SmallStepTurnsPartWay", {3.0f, 0.0f, 0.0f}, 10.0f, 10.0f},
                      TurnCase{"ClimbingFacesAcross", {0.0f, 1.0f, 2.0f}, 180.0f, 0.0f},
                      TurnCase{"NoStepNoTurn", {3.0f, 0.0f, 0.0f}, 0.0f, 0.0f}),
    testing::CaseName{});

// A millionth of a unit is ignored and a hundredth counts. A purely vertical shift is a move too.
TEST(MovedByHandTest, RoundingNoiseIsNoMove) {
    const glm::vec3 placed{3.0f, 0.0f, -2.0f};
    EXPECT_FALSE(movedByHand(placed, placed));
    EXPECT_FALSE(movedByHand(placed, placed + glm::vec3(1e-6f, -1e-6f, 0.0f)));
    EXPECT_TRUE(movedByHand(placed, placed + glm::vec3(0.0f, 0.0f, 0.01f)));
    EXPECT_TRUE(movedByHand(placed, placed + glm::vec3(0.0f, 2.0f, 0.0f)));
}

}  // namespace
}  // namespace nav
