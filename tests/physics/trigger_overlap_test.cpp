// The closed-form trigger test against Bullet's general convex distance: the two must agree on
// every pair that is not within a hair of touching.
#include <memory>
#include <random>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <gtest/gtest.h>

#include "trigger_overlap.hpp"

namespace physics {
namespace {

// Signed distance between two convex shapes, negative when they overlap.
btScalar gjkDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                     const btTransform& tb) {
    // The detector keeps pointers to both solvers, so they live beside it for the whole call. The
    // depth solver is needed for deep overlaps, where GJK alone gives no usable negative distance.
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector gjk(&a, &b, &simplex, &depth);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = ta;
    input.m_transformB = tb;
    btPointCollector out;
    gjk.getClosestPoints(input, out, nullptr);
    // The collector starts out at a huge distance, so a query that reports no point reads as far
    // apart.
    return out.m_distance;
}

std::unique_ptr<btConvexShape> randomShape(std::mt19937& rng, int kind) {
    std::uniform_real_distribution<btScalar> size(0.1f, 1.0f);
    switch (kind) {
        case 0:
            return std::make_unique<btSphereShape>(size(rng));
        case 1:
            // Bullet takes the distance between the cap centres, not the total height; doubling
            // gives a half-span of 0.1 to 1, like the other sizes.
            return std::make_unique<btCapsuleShape>(size(rng), 2 * size(rng));
        default: {
            auto box = std::make_unique<btBoxShape>(btVector3(size(rng), size(rng), size(rng)));
            box->setMargin(0.0f);  // so GJK sees the box's true corners
            return box;
        }
    }
}

btTransform randomPose(std::mt19937& rng) {
    std::uniform_real_distribution<btScalar> coord(-1.5f, 1.5f);
    std::uniform_real_distribution<btScalar> unit(-1.0f, 1.0f);
    btVector3 axis(unit(rng), unit(rng), unit(rng));
    // A nearly zero axis cannot be normalized. The test is on the squared length, so 1e-4 stands
    // for a length of 0.01.
    if (axis.length2() < 1e-4f) axis = btVector3(0, 1, 0);
    return btTransform(btQuaternion(axis.normalized(), 3.0f * unit(rng)),
                       btVector3(coord(rng), coord(rng), coord(rng)));
}

TEST(TriggerOverlap, AgreesWithBulletOnRandomPairsOfSpheresCapsulesAndBoxes) {
    std::mt19937 rng(7);
    int decided = 0;
    for (int round = 0; round < 3000; ++round) {
        // The two kinds count like base-3 digits, so nine rounds cover each ordered pair: round 5
        // gives box against capsule, round 7 capsule against box.
        const int kindA = round % 3;
        const int kindB = (round / 3) % 3;
        const auto a = randomShape(rng, kindA);
        const auto b = randomShape(rng, kindB);
        const btTransform ta = randomPose(rng);
        const btTransform tb = randomPose(rng);
        const std::optional<bool> touch = shapesTouch(*a, ta, *b, tb);
        EXPECT_EQ(hasClosedFormTest(*a, *b), touch.has_value())
            << "kinds " << kindA << ", " << kindB;
        if (kindA == 2 && kindB == 2) {
            EXPECT_FALSE(touch.has_value()) << "box against box is left to Bullet";
            continue;
        }
        // Fatal, unlike the checks above, because the value is dereferenced below.
        ASSERT_TRUE(touch.has_value()) << "kinds " << kindA << ", " << kindB;
        const btScalar distance = gjkDistance(*a, ta, *b, tb);
        if (std::abs(distance) < 1e-3f) continue;  // too close to call for either
        ++decided;
        EXPECT_EQ(*touch, distance < 0) << "round " << round << ", distance " << distance;
    }
    // Box pairs take 333 of the 3000 rounds and leave 2667; this floor keeps the test from passing
    // with most pairs skipped as too close.
    EXPECT_GT(decided, 1500);
}

TEST(TriggerOverlap, SurfacesThatMeetCountAsTouching) {
    const btSphereShape sphere(0.5f);
    const btCapsuleShape capsule(0.25f, 1.0f);  // upright, caps reach 0.75 from its centre
    const btTransform origin = btTransform::getIdentity();
    const auto at = [](btScalar x, btScalar y) {
        return btTransform(btQuaternion::getIdentity(), btVector3(x, y, 0));
    };
    // Radii of 0.5 and 0.5 meet at exactly 1.0, so the comparison has to include equality.
    EXPECT_TRUE(*shapesTouch(sphere, origin, sphere, at(1.0f, 0)));
    EXPECT_FALSE(*shapesTouch(sphere, origin, sphere, at(1.001f, 0)));
    EXPECT_TRUE(*shapesTouch(capsule, origin, sphere, at(0, 1.25f)));
    EXPECT_FALSE(*shapesTouch(capsule, origin, sphere, at(0, 1.26f)));
    // Here the capsule comes second and is met from the side: the nearest point of its axis is (0,
    // 0.4), inside the half-span of 0.5, so the distance is 0.74 against a reach of 0.75.
    EXPECT_TRUE(*shapesTouch(sphere, at(0.74f, 0.4f), capsule, origin));
}

}  // namespace
}  // namespace physics
