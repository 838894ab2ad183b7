#include <gtest/gtest.h>

#include <glm/gtx/string_cast.hpp>

#include "engine/device.hpp"
#include "engine/math.hpp"
#include "recorder.hpp"

using engine::math::euler;

namespace {

void expectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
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
    child.setLocalPosition({0, 0, 1});
    expectNear(child.position(), {12, 0, 0});  // forward of a 90° yaw is +X
    expectNear(child.forward(), {1, 0, 0});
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
    c.setParent(&a, true);
    expectNear(c.position(), {1, 1, 1});
    expectNear(c.localPosition(), {-4, 1, 1});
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
    z.setAsFirstSibling();
    EXPECT_EQ(p.child(0), &z);
    EXPECT_EQ(x.siblingIndex(), 1);
    EXPECT_EQ(y.siblingIndex(), 2);
    EXPECT_EQ(p.child(3), nullptr);
    EXPECT_EQ(p.child(-1), nullptr);
    EXPECT_EQ(p.find("y"), &y);
    // A parent cannot become its own descendant's child.
    p.setParent(&x);
    EXPECT_EQ(p.parent(), nullptr);
}

}  // namespace
