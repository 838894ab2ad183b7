// Triggers that ignore solids find their contacts on the world's own grid, outside Bullet's
// broadphase. The same random scene run twice, once on the grid and once all in Bullet, must
// give the same events, step for step, and the same query answers.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "physics/world.hpp"
#include "world_builders.hpp"

namespace physics {
namespace {

using testing::kStep;

constexpr float kArea = 24.0f;  // kinematic things wander over a square this wide

struct Mover {
    BodyId body;
    ColliderId collider;
};

// One world and the handles of what is in it; built and driven the same way every time.
class Scene {
  public:
    explicit Scene(bool onGrid) : world_(nullptr, WorldSettings{{0.0f, -9.81f, 0.0f}, onGrid}) {}

    World& world() { return world_; }
    ColliderId sensor(int i) const { return movers_[static_cast<std::size_t>(i)].collider; }
    ColliderId fixed(int i) const { return statics_[static_cast<std::size_t>(i)]; }
    std::vector<Mover>& movers() { return movers_; }

    void addMover(const Shape& shape, const glm::vec3& at, bool trigger, bool sensor, int layer) {
        const auto made = testing::addBody(world_, BodyType::Kinematic, shape, at, layer, trigger);
        if (sensor) world_.setIgnoresSolids(made.collider, true);
        movers_.push_back({made.body, made.collider});
    }

    void addStatic(const Shape& shape, const glm::vec3& at, bool trigger, bool sensor) {
        statics_.push_back(testing::addStatic(world_, shape, at, 0, trigger));
        if (sensor) world_.setIgnoresSolids(statics_.back(), true);
    }

  private:
    World world_;
    std::vector<Mover> movers_;
    std::vector<ColliderId> statics_;
};

// What the two worlds must agree on: every event, by kind, phase and colliders.
struct Seen {
    ContactKind kind;
    ContactPhase phase;
    ColliderId a;
    ColliderId b;
    friend bool operator==(const Seen&, const Seen&) = default;
};

std::vector<Seen> seen(const std::vector<ContactEvent>& events) {
    std::vector<Seen> out;
    for (const ContactEvent& e : events)
        out.push_back({e.kind, e.phase, e.a.collider, e.b.collider});
    return out;
}

std::vector<ColliderId> sorted(std::vector<ColliderId> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<ColliderId> idsOf(const std::vector<Hit>& hits) {
    std::vector<ColliderId> ids;
    for (const Hit& h : hits) ids.push_back(h.collider);
    return sorted(ids);
}

// The random course both worlds follow: made once, replayed on each.
struct Course {
    std::mt19937 random{20261225};

    float uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    glm::vec3 spot() {
        return {uniform(-kArea / 2, kArea / 2), uniform(0.0f, 2.0f),
                uniform(-kArea / 2, kArea / 2)};
    }
    // Spheres, upright capsules and boxes. The closed-form test answers every pair with a
    // sphere or capsule side exactly as in Bullet; two boxes go through Bullet's own test,
    // whose manifolds carry points from step to step, so they meet only in Bullet here.
    Shape shape(bool boxes = true) {
        switch (below(boxes ? 3 : 2)) {
            case 0:
                return SphereShape{uniform(0.2f, 1.3f)};
            case 1:
                return CapsuleShape{uniform(0.2f, 0.6f), uniform(1.2f, 2.5f)};
            default:
                return BoxShape{{uniform(0.2f, 1.0f), uniform(0.2f, 1.0f), uniform(0.2f, 1.0f)}};
        }
    }
};

void build(Scene& scene, Course course) {
    for (int i = 0; i < 60; ++i)
        scene.addMover(course.shape(false), course.spot(), true, true, course.below(2));
    for (int i = 0; i < 20; ++i)
        scene.addMover(course.shape(), course.spot(), true, false, course.below(2));
    for (int i = 0; i < 10; ++i) scene.addMover(course.shape(), course.spot(), false, false, 0);
    // Markers, each for one sensor only.
    for (int i = 0; i < 15; ++i) {
        scene.addStatic(SphereShape{0.3f}, course.spot(), true, false);
        scene.world().setOnlyPartner(scene.fixed(i), scene.sensor(i));
    }
    // Wider than the grid's columns allow a member: each is met without the columns.
    scene.addMover(SphereShape{18.0f}, {0, -16.0f, 0}, true, true, 0);
    scene.addStatic(BoxShape{{30.0f, 0.2f, 20.0f}}, {0, 0.5f, 4.0f}, true, false);
    scene.addStatic(BoxShape{{50.0f, 0.5f, 50.0f}}, {0, -0.5f, 0}, false, false);  // the ground
}

// One step of the course: everything moves a little, and now and then a collider is switched
// off or on, regrouped, made a sensor or not, or a body is removed.
void stepCourse(Scene& scene, Course& course) {
    World& world = scene.world();
    for (const Mover& m : scene.movers()) {
        if (!world.isValid(m.body)) continue;
        Pose pose = world.bodyPose(m.body);
        pose.position += glm::vec3{course.uniform(-0.3f, 0.3f), course.uniform(-0.1f, 0.1f),
                                   course.uniform(-0.3f, 0.3f)};
        pose.position.x = std::clamp(pose.position.x, -kArea / 2, kArea / 2);
        pose.position.y = std::clamp(pose.position.y, 0.0f, 3.0f);
        pose.position.z = std::clamp(pose.position.z, -kArea / 2, kArea / 2);
        world.setBodyPose(m.body, pose);
    }
    const Mover& picked = scene.movers()[static_cast<std::size_t>(
        course.below(static_cast<int>(scene.movers().size())))];
    switch (course.below(12)) {
        case 0:
            world.setColliderEnabled(picked.collider, !world.colliderEnabled(picked.collider));
            break;
        case 1:
            world.setContactGroups(picked.collider, {1u << course.below(2), 1u << course.below(2)});
            break;
        case 2:
            // Among the first movers, which are never boxes.
            world.setIgnoresSolids(scene.sensor(course.below(60)),
                                   !world.ignoresSolids(scene.sensor(course.below(60))));
            break;
        case 3:
            if (course.below(4) == 0) world.destroyBody(picked.body);
            break;
        case 4:
            world.setLayersCollide(0, 1, course.below(2) == 0);
            break;
        case 5:
            // A marker's partner, a sensor held to another, or the rule lifted.
            if (course.below(3) == 0) {
                world.clearOnlyPartner(picked.collider);
            } else {
                world.setOnlyPartner(picked.collider, scene.sensor(course.below(60)));
            }
            break;
        default:
            break;
    }
}

TEST(SensorGrid, GivesTheEventsAndQueryAnswersOfBulletsOwnBroadphase) {
    Scene onGrid(true);
    Scene inBullet(false);
    build(onGrid, Course{});
    build(inBullet, Course{});
    Course first;
    Course second;
    std::size_t events = 0;
    std::size_t queryHits = 0;
    int differing = 0;
    for (int step = 0; step < 400; ++step) {
        stepCourse(onGrid, first);
        stepCourse(inBullet, second);
        onGrid.world().step(kStep);
        inBullet.world().step(kStep);
        const std::vector<Seen> expected = seen(inBullet.world().takeContactEvents());
        ASSERT_EQ(seen(onGrid.world().takeContactEvents()), expected) << "step " << step;
        events += expected.size();
        const glm::vec3 from = first.spot();
        const glm::vec3 way = first.spot() - from + glm::vec3(0.01f, 0.0f, 0.0f);
        second.spot();
        second.spot();
        // Bullet's answers run a little wide: its contact test reports convex shapes as far as
        // their margins reach, as its stretched bounds of moving objects let it, and its ray test
        // now and then a box a long ray passes near. The sensors are tested on their own bounds
        // first, so they give the true ones of those.
        const auto within = [&](const std::vector<ColliderId>& found,
                                const std::vector<ColliderId>& wide) {
            EXPECT_TRUE(std::includes(wide.begin(), wide.end(), found.begin(), found.end()))
                << "step " << step;
            differing += found == wide ? 0 : 1;
            queryHits += found.size();
        };
        within(idsOf(onGrid.world().raycastAll(from, way)),
               idsOf(inBullet.world().raycastAll(from, way)));
        within(sorted(onGrid.world().overlapSphere(from, 1.0f)),
               sorted(inBullet.world().overlapSphere(from, 1.0f)));
    }
    EXPECT_GT(events, 4000u);  // the course is busy enough to mean something
    EXPECT_GT(queryHits, 400u);
    EXPECT_LT(differing, 80);  // of 800 queries
    const glm::vec3 above{0.0f, 8.0f, 0.0f};
    const std::vector<ColliderId> swept =
        idsOf(onGrid.world().sphereCastAll(above, 1.5f, {0.0f, -1.0f, 0.0f}));
    const std::vector<ColliderId> sweptNear =
        idsOf(inBullet.world().sphereCastAll(above, 1.5f, {0.0f, -1.0f, 0.0f}));
    EXPECT_TRUE(std::includes(sweptNear.begin(), sweptNear.end(), swept.begin(), swept.end()));
    EXPECT_GT(swept.size(), 1u);
}

// A sensor meets shapes the closed-form test does not cover through Bullet's own test.
TEST(SensorGrid, MeetsAMeshTriggerThroughBulletsTest) {
    World world(nullptr);
    ColliderDef mesh;
    mesh.shape = MeshShape{{{-2, 0, -2}, {2, 0, -2}, {0, 0, 2}}, {0, 1, 2}};
    mesh.isTrigger = true;
    const ColliderId floor = world.createCollider(mesh);
    const auto sensor = testing::addKinematicTrigger(world, {0, 2.0f, 0}, 0.5f);
    world.setIgnoresSolids(sensor.collider, true);
    std::string phases;
    for (const float height : {2.0f, 0.6f, 0.4f, 0.3f, 1.0f}) {
        world.setBodyPose(sensor.body, Pose{{0, height, 0}});
        world.step(kStep);
        for (const ContactEvent& e : world.takeContactEvents()) {
            if (e.a.collider == floor || e.b.collider == floor)
                phases += e.phase == ContactPhase::Begin  ? 'B'
                          : e.phase == ContactPhase::Stay ? 'S'
                                                          : 'E';
        }
    }
    EXPECT_EQ(phases, "BSE");
}

}  // namespace
}  // namespace physics
