/*
 * Checks rays, overlaps and sphere sweeps against scene objects, and that hits lead back to the
 * right components. Tests place crates, triggers and fighters, run at least one frame so that the
 * physics world takes up their places, and only then ask. Layer masks and trigger settings narrow
 * the answers. The sweep cases pin down which standing places a blast reaches.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "physics_scene/collider.hpp"
#include "physics_scene/physics_system.hpp"
#include "physics_scene/rigidbody.hpp"
#include "physics_scene/shape_colliders.hpp"
#include "scene_fixture.hpp"

namespace physics {
namespace {

class SceneQueries : public testing::SceneTest {
  protected:
    // Makes a solid box without a body, one unit wide at its default size, which the expected
    // distances below rely on.
    engine::GameObject& crate(const std::string& name, const glm::vec3& at, int layer = 0) {
        engine::GameObject& o = object(name, at);
        o.setLayer(layer);
        o.addComponent<BoxCollider>();
        return o;
    }
};

TEST_F(SceneQueries, RaycastsReportComponentsObjectsPointsAndDistances) {
    engine::GameObject& nearCrate = crate("near", {0, 0, 5});
    engine::GameObject& farCrate = crate("far", {0, 0, 10}, 4);
    frames();

    // A length of 7 reaches the near crate but not the far one. The near face is at 5 - 0.5 = 4.5,
    // so the ray of length 4 below finds nothing.
    const auto first = physics.raycast({0, 0, 0}, {0, 0, 1}, 7.0f);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->gameObject, &nearCrate);
    EXPECT_EQ(first->collider, nearCrate.getComponent<Collider>());
    // Crates have no body, so this stays null and the hit is known by its collider and object.
    EXPECT_EQ(first->rigidbody, nullptr);
    EXPECT_NEAR(first->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(first->point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(first->normal.z, -1.0f, 1e-3f);
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 4.0f).has_value());

    const auto all = physics.raycastAll({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(all.size(), 2u);
    // Hits are expected in order of distance, nearest first.
    EXPECT_EQ(all[0].gameObject, &nearCrate);
    EXPECT_EQ(all[1].gameObject, &farCrate);
    const auto onLayer4 =
        physics.raycastAll({0, 0, 0}, {0, 0, 1}, PhysicsSystem::kUnlimited, layerBit(4));
    ASSERT_EQ(onLayer4.size(), 1u);
    EXPECT_EQ(onLayer4[0].gameObject, &farCrate);
}

TEST_F(SceneQueries, OverlapSphereCanLeaveTriggersOut) {
    // The crate reaches in to x = 0.5 and the sensor to x = -0.5, so a sphere of radius 1 at the
    // origin overlaps both.
    engine::GameObject& solid = crate("solid", {1, 0, 0});
    engine::GameObject& sensor = object("sensor", {-1, 0, 0});
    sphere(sensor, 0.5f, true);
    crate("elsewhere", {20, 0, 0});
    frames();
    std::vector<Collider*> all = physics.overlapSphere({0, 0, 0}, 1.0f);
    EXPECT_EQ(all.size(), 2u);
    const std::vector<Collider*> solids =
        physics.overlapSphere({0, 0, 0}, 1.0f, kAllLayers, QueryTriggers::Ignore);
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_EQ(&solids[0]->gameObject(), &solid);
    EXPECT_TRUE(physics.overlapSphere({0, 0, 0}, 1.0f, layerBit(7)).empty());
}

TEST_F(SceneQueries, QueriesSeeTheLastStepsPlacement) {
    engine::GameObject& mover = object("mover", {0, 0, 0});
    body(mover, true);
    sphere(mover, 0.5f, false);
    frames();
    mover.transform().setPosition({10, 0, 0});
    // The transform has moved but no step has run, so the query finds nothing at the new place
    // yet.
    EXPECT_EQ(physics.overlapSphere({10, 0, 0}, 0.1f).size(), 0u);
    frames();
    EXPECT_EQ(physics.overlapSphere({10, 0, 0}, 0.1f).size(), 1u);
}

// The gift's blast: a sphere of radius 2.4 swept straight up from the box without end, counting
// the solid colliders of fighters. A fighter is a capsule 1.8 tall of radius 0.3 with a trigger
// ball around it; the cases place the capsule's centre.
struct BlastCase {
    const char* name;
    glm::vec3 fighter;
    bool hit;
};

class GiftBlast : public SceneQueries, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(GiftBlast, ReachesTheLowerHalfBallAndTheUprightCylinderAbove) {
    engine::GameObject& fighter = object("fighter", GetParam().fighter);
    fighter.setTag("Player");
    body(fighter, true);
    // The fighter is inactive while both colliders get their sizes, so they start with their final
    // settings.
    fighter.setActive(false);
    auto& capsule = fighter.addComponent<CapsuleCollider>();
    capsule.setRadius(0.3f);
    capsule.setHeight(1.8f);
    auto& lockOn = fighter.addComponent<SphereCollider>();
    lockOn.setRadius(1.0f);
    lockOn.setIsTrigger(true);
    fighter.setActive(true);
    crate("far", {-60, 0, 0});
    frames();

    const std::vector<RaycastHit> hits = physics.sphereCastAll({0, 0, 0}, 2.4f, {0, 1, 0});
    // The trigger ball must not count. At x = 2.75 it reaches in to 1.75, inside the sweep's 2.4,
    // while the capsule only reaches 2.45, so without this test a miss would turn into a hit.
    const auto blasts = std::count_if(hits.begin(), hits.end(), [](const RaycastHit& h) {
        return h.gameObject->compareTag("Player") && !h.collider->isTrigger();
    });
    EXPECT_EQ(blasts, GetParam().hit ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GiftBlast,
    ::testing::Values(BlastCase{"StandingOnTheBox", {0, 0.9f, 0}, true},
                      BlastCase{"StandingBeside", {2.6f, 0.9f, 0}, true},
                      BlastCase{"StandingJustOutside", {2.75f, 0.9f, 0}, false},
                      BlastCase{"OnARoofFarAbove", {1.5f, 30, 0}, true},
                      BlastCase{"BelowWithinTheBall", {0, -2.5f, 0}, true},
                      // Within the cylinder's radius but below the box and outside the ball.
                      BlastCase{"BelowBesideOutsideTheBall", {2.2f, -2.5f, 0}, false}),
    [](const ::testing::TestParamInfo<BlastCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace physics
