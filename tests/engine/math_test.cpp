/*
 * Checks the engine's rotation helpers, which take angles in degrees, its stepping helpers and the
 * bounds of its random ranges, comparing most rotations by the angle between them because
 * different Euler triples can mean the same rotation.
 */
#include <gtest/gtest.h>

#include "engine/math.hpp"
#include "engine/random.hpp"

namespace m = engine::math;

namespace {

TEST(Math, EulerRoundTripsForTypicalAngles) {
    const glm::vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {30, 180, 90}};
    for (const auto& c : cases) {
        const glm::quat q = m::euler(c);
        EXPECT_LT(m::angle(q, m::euler(m::eulerAngles(q))), 0.01f)
            << c.x << "," << c.y << "," << c.z;
    }
    const glm::vec3 e = m::eulerAngles(m::euler({10, 20, 30}));
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
}

TEST(Math, TowardsHelpersStopAtTheTargetAndNeverOvershoot) {
    // The target is 5 away, so a step of 1 covers a fifth of (3, 4, 0), which is (0.6, 0.8, 0).
    EXPECT_EQ(m::moveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 1.0f), glm::vec3(0.6f, 0.8f, 0));
    EXPECT_EQ(m::moveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 10.0f), glm::vec3(3, 4, 0));
    EXPECT_EQ(m::moveTowards(1.0f, 0.0f, 0.25f), 0.75f);
    const glm::quat from = m::euler({0, 0, 0}), to = m::euler({0, 90, 0});
    EXPECT_NEAR(m::angle(from, m::rotateTowards(from, to, 30.0f)), 30.0f, 0.05f);
    // A step of 200 degrees is more than the 90 that remain, so the result is the target itself.
    EXPECT_LT(m::angle(to, m::rotateTowards(from, to, 200.0f)), 0.01f);
}

TEST(Math, LookRotationPointsForwardAlongTheDirection) {
    // The last direction points straight up and has no heading of its own, which is the awkward
    // case for a look rotation.
    const glm::vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}};
    for (const auto& d : dirs) {
        const glm::vec3 f = m::lookRotation(d) * m::kForward;
        EXPECT_LT(glm::length(f - glm::normalize(d)), 1e-4f);
    }
    // A zero vector has no direction to normalise; the result is the identity rotation, written
    // with w first.
    EXPECT_EQ(m::lookRotation(glm::vec3(0)), glm::quat(1, 0, 0, 0));
}

TEST(Random, RangesStayInsideTheirBounds) {
    engine::Random r(42);
    for (int i = 0; i < 10000; ++i) {
        const int v = r.range(-3, 4);
        ASSERT_GE(v, -3);
        // The integer range leaves its upper bound out, while the float range below may reach it.
        ASSERT_LT(v, 4);
        const float f = r.range(0.5f, 1.5f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 1.5f);
    }
    // An empty integer range returns its lower bound.
    EXPECT_EQ(r.range(5, 5), 5);
}

}  // namespace
