/*
 * Checks how transforms convert between local and world placement, what reparenting preserves, how
 * children are ordered, and whether the world matrix keeps up with changes. Objects are created
 * through a device, and the tests then work on their transforms directly. Expected positions are
 * small enough to work out by hand and are compared by distance, since the rotations bring in
 * rounding.
 */
#include <gtest/gtest.h>

#include <glm/gtx/string_cast.hpp>

#include "engine/device.hpp"
#include "engine/math.hpp"
#include "recorder.hpp"

using engine::math::euler;

namespace {

void expectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    // Compares the distance between the points, not each axis. A NaN in either vector makes the
    // comparison false and so fails the check.
    EXPECT_LT(glm::length(a - b), eps) << glm::to_string(a) << " vs " << glm::to_string(b);
}

struct TransformTest : ::testing::Test {
    engine::Device device{testDevice("t")};
};

TEST_F(TransformTest, WorldPlacementComposesThroughParents) {
    auto& parent = device.createObject("p").transform();
    auto& child = device.createObject("c", &parent).transform();
    parent.setPosition({10, 0, 0});
    parent.setRotation(euler({0, 90, 0}));
    parent.setLocalScale({2, 2, 2});
    // The parent's scale makes this (0, 0, 2), its yaw turns that to (2, 0, 0), and its position
    // moves it to (12, 0, 0).
    child.setLocalPosition({0, 0, 1});
    expectNear(child.position(), {12, 0, 0});  // forward of a 90° yaw is +X
    expectNear(child.forward(), {1, 0, 0});
    // The way back: less the parent's position this is (0, 4, 0), the yaw leaves the vertical axis
    // alone, and dividing by the scale of 2 gives (0, 2, 0).
    child.setPosition({10, 4, 0});
    expectNear(child.localPosition(), {0, 2, 0});
    expectNear(parent.inverseTransformPoint(parent.transformPoint({1, 2, 3})), {1, 2, 3});
}

TEST_F(TransformTest, ReparentingKeepsWorldPlacementOrLocalLayout) {
    auto& a = device.createObject("a").transform();
    auto& b = device.createObject("b").transform();
    auto& c = device.createObject("c").transform();
    a.setPosition({5, 0, 0});
    c.setPosition({1, 1, 1});
    // Keeping the world position under a parent at x = 5 means a local x of 1 - 5 = -4.
    c.setParent(&a, true);
    expectNear(c.position(), {1, 1, 1});
    expectNear(c.localPosition(), {-4, 1, 1});
    // Now the local position is kept instead. As b sits at the origin, the world position becomes
    // the same (-4, 1, 1).
    c.setParent(&b, false);
    expectNear(c.localPosition(), {-4, 1, 1});
    expectNear(c.position(), {-4, 1, 1});
    c.setParent(nullptr);
    EXPECT_EQ(b.childCount(), 0);
}

TEST_F(TransformTest, ChildOrderAndSiblingIndex) {
    auto& p = device.createObject("p").transform();
    auto& x = device.createObject("x", &p).transform();
    auto& y = device.createObject("y", &p).transform();
    auto& z = device.createObject("z", &p).transform();
    // Moving z to the front pushes x from index 0 to 1 and y from 1 to 2. An index outside 0 to 2
    // gives null.
    z.setAsFirstSibling();
    EXPECT_EQ(p.child(0), &z);
    EXPECT_EQ(x.siblingIndex(), 1);
    EXPECT_EQ(y.siblingIndex(), 2);
    EXPECT_EQ(p.child(3), nullptr);
    EXPECT_EQ(p.child(-1), nullptr);
    EXPECT_EQ(p.find("y"), &y);
    // A parent cannot become its own descendant's child.
    p.setParent(&x);
    // x is a child of p, so the request is ignored and p stays a root; accepting it would close a
    // loop in the hierarchy.
    EXPECT_EQ(p.parent(), nullptr);
}

// The world matrix follows every way a placement can change, including a change made after the
// matrix was last read (each object keeps its local matrix between changes).
TEST_F(TransformTest, TheWorldMatrixFollowsEveryChangeOfPlacement) {
    using Change = void (*)(engine::Transform&, engine::Transform&);
    // Each change gets the transform under test and a second object to use as a new parent. The
    // lambdas capture nothing, which lets them convert to the plain function pointer.
    const std::vector<std::pair<const char*, Change>> changes{
        {"local position",
         [](auto& t, auto&) {
             t.setLocalPosition({1, 2, 3});
         }},
        {"local rotation",
         [](auto& t, auto&) {
             t.setLocalRotation(euler({10, 20, 30}));
         }},
        {"local euler angles",
         [](auto& t, auto&) {
             t.setLocalEulerAngles({0, 45, 0});
         }},
        {"local scale",
         [](auto& t, auto&) {
             t.setLocalScale({2, 3, 4});
         }},
        {"world position",
         [](auto& t, auto&) {
             t.setPosition({-1, 0, 5});
         }},
        {"world rotation",
         [](auto& t, auto&) {
             t.setRotation(euler({0, 0, 90}));
         }},
        {"rotate",
         [](auto& t, auto&) {
             t.rotate({0, 30, 0});
         }},
        {"look at",
         [](auto& t, auto&) {
             t.lookAt({4, 0, 4});
         }},
        {"new parent, world kept", [](auto& t, auto& other) { t.setParent(&other, true); }},
        {"new parent, local kept", [](auto& t, auto& other) { t.setParent(&other, false); }},
        {"parent moved",
         [](auto& t, auto&) {
             t.parent()->setLocalPosition({0, 7, 0});
         }},
    };
    for (const auto& [what, change] : changes) {
        auto& root = device.createObject("root").transform();
        // A parent that scales makes a matrix built from the local placement alone come out wrong.
        root.setLocalScale({2, 2, 2});
        auto& other = device.createObject("other").transform();
        other.setPosition({3, 0, 0});
        other.setRotation(euler({0, 90, 0}));
        auto& t = device.createObject("t", &root).transform();
        t.setLocalPosition({0, 1, 0});
        (void)t.localToWorldMatrix();  // kept from here
        change(t, other);
        SCOPED_TRACE(what);
        // A point away from the origin on all three axes, so that errors in rotation and scale
        // show as well as errors in position.
        const glm::vec3 probe{0.5f, -1.0f, 2.0f};
        expectNear(glm::vec3(t.localToWorldMatrix() * glm::vec4(probe, 1.0f)),
                   t.transformPoint(probe));
    }
}

}  // namespace
