/*
 * Checks which contact events a physics world reports, for which pairs and in what order. A test
 * builds overlapping or moving colliders, steps the world, takes the queued events after each step
 * and feeds them to logs that each follow one pair. The log turns the events into a string of
 * phases, so a single comparison covers order, count and absence. The tests go through triggers,
 * solids, layers, contact groups, disabling, destruction, hand-moved colliders and reshaping.
 * Events must be taken once per step and shared, since taking them empties the queue.
 */
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/world.hpp"
#include "world_builders.hpp"

namespace physics {
namespace {

using testing::addBody;
using testing::addKinematicTrigger;
using testing::addStatic;

using testing::kStep;

// The phases one pair of colliders went through, step after step, as a string such as "BSSE".
class ContactLog {
  public:
    // The ids are stored as plain values, so the log still recognises the final event of a
    // collider that has already been destroyed.
    ContactLog(ColliderId a, ColliderId b) : a_(a), b_(b) {}

    void read(const std::vector<ContactEvent>& events) {
        for (const ContactEvent& e : events) {
            // The world may name the pair in either order, so both are accepted.
            const bool ours = (e.a.collider == a_ && e.b.collider == b_) ||
                              (e.a.collider == b_ && e.b.collider == a_);
            if (!ours) continue;
            // Both records grow together: entry i of the kinds belongs to letter i of the phases.
            kinds_.push_back(e.kind);
            phases_ += e.phase == ContactPhase::Begin  ? 'B'
                       : e.phase == ContactPhase::Stay ? 'S'
                                                       : 'E';
        }
    }
    [[nodiscard]] const std::string& phases() const { return phases_; }
    [[nodiscard]] const std::vector<ContactKind>& kinds() const { return kinds_; }

  private:
    ColliderId a_;
    ColliderId b_;
    std::string phases_;
    std::vector<ContactKind> kinds_;
};

// Steps the world, handing every step's events to each log.
void run(World& world, std::initializer_list<ContactLog*> logs, int steps = 1) {
    for (int i = 0; i < steps; ++i) {
        world.step(kStep);
        // Taken once and handed to all logs; a second take in the same step would leave the later
        // logs with nothing.
        const std::vector<ContactEvent> events = world.takeContactEvents();
        for (ContactLog* log : logs) log->read(events);
    }
}

class WorldContacts : public ::testing::Test {
  protected:
    World world{nullptr};
};

TEST_F(WorldContacts, TriggerPassingThroughBeginsStaysEveryStepAndEndsOnce) {
    const ColliderId wall = addStatic(world, BoxShape{{0.5f, 2.0f, 2.0f}}, {0, 0, 0});
    const auto mover = addKinematicTrigger(world, {-3.0f, 0, 0}, 0.5f);
    ContactLog log(mover.collider, wall);
    // 0.1 per step: touching from x = -1 to x = 1 (exclusive), about 20 steps.
    for (int i = 0; i < 60; ++i) {
        // The half-width of 0.5 and the radius of 0.5 meet at a distance of 1, so contact runs
        // from i = 20 to about i = 40, and the walk goes on to x = 2.9 to leave the wall well
        // behind.
        world.setBodyPose(mover.body, Pose{{-3.0f + 0.1f * static_cast<float>(i), 0, 0}});
        run(world, {&log});
    }
    const std::string& p = log.phases();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front(), 'B');
    EXPECT_EQ(p.back(), 'E');
    EXPECT_EQ(std::count(p.begin(), p.end(), 'B'), 1);
    EXPECT_EQ(std::count(p.begin(), p.end(), 'E'), 1);
    // The steps from i = 21 to 39 lie clearly inside: one begin and at least 18 stays. The bound
    // of 17 leaves room for rounding at the edges.
    EXPECT_GE(std::count(p.begin(), p.end(), 'S'), 17);
    EXPECT_TRUE(std::all_of(log.kinds().begin(), log.kinds().end(),
                            [](ContactKind k) { return k == ContactKind::Trigger; }));
}

// Stays are left out only while both sides decline them; begin and end always come.
TEST_F(WorldContacts, StaysComeWhileEitherSideReportsThem) {
    const ColliderId wall = addStatic(world, BoxShape{{2.0f, 2.0f, 2.0f}}, {0, 0, 0});
    const auto mover = addKinematicTrigger(world, {-5.0f, 0, 0}, 0.5f);
    ContactLog log(mover.collider, wall);
    world.setReportsStays(mover.collider, false);
    world.setBodyPose(mover.body, Pose{{0, 0, 0}});
    run(world, {&log}, 3);  // the wall still reports
    world.setReportsStays(wall, false);
    run(world, {&log}, 3);
    world.setReportsStays(mover.collider, true);
    run(world, {&log}, 2);
    world.setBodyPose(mover.body, Pose{{-5.0f, 0, 0}});
    run(world, {&log});
    // The first three steps give BSS, the three with both sides declining add nothing, the next
    // two add SS and moving away adds E. The silent steps do not end the contact, or a second B
    // would follow.
    EXPECT_EQ(log.phases(), "BSSSSE");
    EXPECT_TRUE(world.reportsStays(mover.collider));
    EXPECT_FALSE(world.reportsStays(wall));
}

// Touching surfaces count, a hair's gap does not, whether the other side moves or stands.
TEST(WorldTriggerReach, SpheresCountFromTheMomentTheirSurfacesMeet) {
    struct Case {
        float gap;
        bool otherStatic;
        const char* phases;
    };
    // Both kinds of partner are tried with each gap, so a moving and a standing trigger have to
    // agree on where the surfaces meet.
    for (const Case c : {Case{0.0f, false, "B"}, Case{0.001f, false, ""}, Case{0.0f, true, "B"},
                         Case{0.001f, true, ""}}) {
        World world{nullptr};
        const auto mover = addKinematicTrigger(world, {-5.0f, 0, 0}, 0.5f);
        const ColliderId other = c.otherStatic
                                     ? addStatic(world, SphereShape{0.25f}, {0, 0, 0}, 0, true)
                                     : addKinematicTrigger(world, {0, 0, 0}, 0.25f).collider;
        ContactLog log(mover.collider, other);
        // A first step while far apart makes sure the contact comes from the move and not from
        // creation.
        run(world, {&log});
        // The radii add up to 0.5 + 0.25 = 0.75, so a gap of 0 is exact touching and 0.001 just
        // misses.
        world.setBodyPose(mover.body, Pose{{-0.75f - c.gap, 0, 0}});
        run(world, {&log});
        EXPECT_EQ(log.phases(), c.phases) << "gap " << c.gap << ", static " << c.otherStatic;
    }
}

TEST_F(WorldContacts, EventsNameBothSidesWithBodiesAndUserData) {
    const auto a = addKinematicTrigger(world, {0, 0, 0}, 1.0f, 0, 11);
    const auto b =
        addBody(world, BodyType::Kinematic, CapsuleShape{0.5f, 2.0f}, {0.5f, 0, 0}, 0, false, 22);
    world.step(kStep);
    const std::vector<ContactEvent> events = world.takeContactEvents();
    // One overlapping pair gives one event, not one for each side. The check is fatal because the
    // first event is read next.
    ASSERT_EQ(events.size(), 1u);
    const ContactEvent& e = events.front();
    // Which side comes first is left open, so the trigger is found by its id.
    const ContactSide& trigger = e.a.collider == a.collider ? e.a : e.b;
    const ContactSide& other = e.a.collider == a.collider ? e.b : e.a;
    EXPECT_EQ(trigger.body, a.body);
    EXPECT_EQ(trigger.userData, 11u);
    EXPECT_TRUE(trigger.isTrigger);
    EXPECT_EQ(other.collider, b.collider);
    EXPECT_EQ(other.body, b.body);
    EXPECT_EQ(other.userData, 22u);
    EXPECT_FALSE(other.isTrigger);
}

// Ways a contact can be cut while the two colliders still overlap.
enum class Cut {
    DestroyTrigger,
    DestroyTriggerBody,
    DestroyPartner,
    DisableTrigger,
    DisablePartner,
    DisableTriggerBody
};

struct CutCase {
    const char* name;
    Cut cut;
};

class ContactCut : public WorldContacts, public ::testing::WithParamInterface<CutCase> {
  protected:
    // Applies the cut, or undoes it; returns false for cuts that cannot be undone.
    bool apply(bool on, const testing::BodyWithCollider& trigger, ColliderId partner) {
        // The return value tells the test whether a restoring call makes sense. For the destroying
        // cuts, a call with on set to false does nothing.
        switch (GetParam().cut) {
            case Cut::DestroyTrigger:
                if (on) world.destroyCollider(trigger.collider);
                return false;
            case Cut::DestroyTriggerBody:
                if (on) world.destroyBody(trigger.body);
                return false;
            case Cut::DestroyPartner:
                if (on) world.destroyCollider(partner);
                return false;
            case Cut::DisableTrigger:
                world.setColliderEnabled(trigger.collider, !on);
                return true;
            case Cut::DisablePartner:
                world.setColliderEnabled(partner, !on);
                return true;
            case Cut::DisableTriggerBody:
                world.setBodyEnabled(trigger.body, !on);
                return true;
        }
        // Each listed cut returns inside the switch, so this serves only a value outside the enum.
        return false;
    }
};

TEST_P(ContactCut, EndsExactlyOnceAndRestoringBeginsAgain) {
    // The box's top is at 0.5 and the sphere's lowest point at 0.8 - 0.5 = 0.3, so they overlap by
    // 0.2. Nothing moves afterwards, which leaves the cut as the only reason for the contact to
    // end.
    const ColliderId ground = addStatic(world, BoxShape{{5, 0.5f, 5}}, {0, 0, 0});
    const auto trigger = addKinematicTrigger(world, {0, 0.8f, 0}, 0.5f);
    ContactLog log(trigger.collider, ground);
    run(world, {&log}, 3);
    ASSERT_EQ(log.phases(), "BSS");

    const bool undoable = apply(true, trigger, ground);
    log.read(world.takeContactEvents());  // the end is queued at once, before any step
    EXPECT_EQ(log.phases(), "BSSE");
    run(world, {&log}, 3);
    // Further steps must neither repeat the end nor begin the contact again while the cut holds.
    EXPECT_EQ(log.phases(), "BSSE");

    if (undoable) {
        apply(false, trigger, ground);
        run(world, {&log}, 2);
        // Undoing the cut starts a new contact with its own begin instead of carrying on with
        // stays.
        EXPECT_EQ(log.phases(), "BSSEBS");
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, ContactCut,
                         ::testing::Values(CutCase{"DestroyTrigger", Cut::DestroyTrigger},
                                           CutCase{"DestroyTriggerBody", Cut::DestroyTriggerBody},
                                           CutCase{"DestroyPartner", Cut::DestroyPartner},
                                           CutCase{"DisableTrigger", Cut::DisableTrigger},
                                           CutCase{"DisablePartner", Cut::DisablePartner},
                                           CutCase{"DisableTriggerBody", Cut::DisableTriggerBody}),
                         [](const ::testing::TestParamInfo<CutCase>& param) {
                             // GoogleTest builds the test name from this string, so each case name
                             // must be unique and made of letters, digits or underscores.
                             return std::string(param.param.name);
                         });

TEST_F(WorldContacts, LayerPairSwitchStopsAndRestartsContacts) {
    // Only the pairs of a layer with itself are switched off; layer 15 against layer 3 still
    // collides, as the second log shows.
    for (int layer = 15; layer <= 21; ++layer) world.setLayersCollide(layer, layer, false);
    const auto a = addKinematicTrigger(world, {0, 0, 0}, 1.0f, 15);
    const auto sameLayer = addKinematicTrigger(world, {0.5f, 0, 0}, 1.0f, 15);
    const auto otherLayer = addKinematicTrigger(world, {-0.5f, 0, 0}, 1.0f, 3);
    ContactLog self(a.collider, sameLayer.collider);
    ContactLog cross(a.collider, otherLayer.collider);
    run(world, {&self, &cross}, 2);
    EXPECT_EQ(self.phases(), "");
    EXPECT_EQ(cross.phases(), "BS");

    world.setLayersCollide(3, 15, false);
    run(world, {&self, &cross}, 2);
    // Two steps run after the switch, yet just one end is logged.
    EXPECT_EQ(cross.phases(), "BSE");

    // The pair was switched off as (3, 15) and comes back as (15, 3), so the order of the layers
    // must not matter.
    world.setLayersCollide(15, 3, true);
    world.setLayersCollide(15, 15, true);
    run(world, {&self, &cross});
    EXPECT_EQ(self.phases(), "B");
    EXPECT_EQ(cross.phases(), "BSEB");
}

TEST_F(WorldContacts, MovingAColliderToAnotherLayerFollowsTheSwitch) {
    world.setLayersCollide(4, 5, false);
    const auto a = addKinematicTrigger(world, {0, 0, 0}, 1.0f, 4);
    const auto b = addKinematicTrigger(world, {0.5f, 0, 0}, 1.0f, 0);
    ContactLog log(a.collider, b.collider);
    run(world, {&log});
    EXPECT_TRUE(world.setColliderLayer(b.collider, 5));
    // Layer 32 is out of range. The refusal must leave the collider on layer 5, which the next
    // line reads back.
    EXPECT_FALSE(world.setColliderLayer(b.collider, 32));
    EXPECT_EQ(world.colliderLayer(b.collider), 5);
    run(world, {&log});
    EXPECT_TRUE(world.setColliderLayer(b.collider, 6));
    run(world, {&log});
    // Neither collider moves: layer 0 touches layer 4, moving to layer 5 ends the contact and
    // moving to layer 6 begins it again.
    EXPECT_EQ(log.phases(), "BEB");
}

// Followers of one leader ignore each other, and the leader ignores them, whichever side
// holds the ignoring; an outsider touches them all.
TEST_F(WorldContacts, ContactGroupsForbidThePairsEitherSideIgnores) {
    const auto leader = addKinematicTrigger(world, {0, 0, 0}, 1.0f);
    const auto first = addKinematicTrigger(world, {0.5f, 0, 0}, 1.0f);
    const auto second = addKinematicTrigger(world, {-0.5f, 0, 0}, 1.0f);
    const auto outsider = addKinematicTrigger(world, {0, 0.5f, 0}, 1.0f);
    constexpr std::uint32_t kFollowers = 1u << 3;
    // The leader has the bit in its second field only, while the followers have it in both. A
    // match in one direction is enough to forbid a pair.
    world.setContactGroups(leader.collider, {0, kFollowers});
    world.setContactGroups(first.collider, {kFollowers, kFollowers});
    world.setContactGroups(second.collider, {kFollowers, kFollowers});
    ContactLog followers(first.collider, second.collider);
    ContactLog led(leader.collider, first.collider);
    ContactLog outside(outsider.collider, second.collider);
    run(world, {&followers, &led, &outside}, 2);
    EXPECT_EQ(followers.phases(), "");
    EXPECT_EQ(led.phases(), "");
    EXPECT_EQ(outside.phases(), "BS");

    // Leaving the group ends nothing it did not have and begins what it may now touch.
    world.setContactGroups(first.collider, {});
    EXPECT_EQ(world.contactGroups(first.collider), ContactGroups{});
    run(world, {&followers, &led, &outside});
    EXPECT_EQ(followers.phases(), "B");
    EXPECT_EQ(led.phases(), "B");
    world.setContactGroups(outsider.collider, {0, kFollowers});
    run(world, {&followers, &led, &outside});
    // The change on the outsider alone ends a running contact: BS from the first two steps, S from
    // the third, E from the fourth.
    EXPECT_EQ(outside.phases(), "BSSE");
}

TEST_F(WorldContacts, TriggerThatIgnoresSolidsTouchesTriggersOnly) {
    const auto sensor = addKinematicTrigger(world, {0, 0, 0}, 1.0f);
    const auto other = addKinematicTrigger(world, {0.5f, 0, 0}, 1.0f);
    const auto solid = addBody(world, BodyType::Dynamic, SphereShape{0.5f}, {-0.5f, 0, 0});
    // Without gravity the solid stays inside the sensor, so only the switch can explain a missing
    // contact.
    world.setUseGravity(solid.body, false);
    world.setIgnoresSolids(sensor.collider, true);
    EXPECT_TRUE(world.ignoresSolids(sensor.collider));
    ContactLog withTrigger(sensor.collider, other.collider);
    ContactLog withSolid(sensor.collider, solid.collider);
    run(world, {&withTrigger, &withSolid}, 2);
    EXPECT_EQ(withTrigger.phases(), "BS");
    EXPECT_EQ(withSolid.phases(), "");

    world.setIgnoresSolids(sensor.collider, false);
    run(world, {&withTrigger, &withSolid});
    // The switch is read anew while the pair already overlaps; no movement is needed for the
    // contact to begin.
    EXPECT_EQ(withSolid.phases(), "B");
    // A solid has no such switch.
    world.setIgnoresSolids(solid.collider, true);
    EXPECT_FALSE(world.ignoresSolids(solid.collider));
}

// Steps refresh only the bounds of what bodies carry, so a static collider moved by hand must
// get new bounds at once: contacts and queries find it where it now is.
TEST_F(WorldContacts, StaticColliderMovedByHandTouchesWhereItNowIs) {
    const ColliderId marker = addStatic(world, SphereShape{0.5f}, {10, 0, 0}, 0, true);
    const auto walker = addKinematicTrigger(world, {0, 0, 0}, 0.5f);
    ContactLog log(marker, walker.collider);
    run(world, {&log}, 2);
    EXPECT_EQ(log.phases(), "");

    // The collider has no body, so its local pose is also its place in the world.
    world.setColliderLocalPose(marker, Pose{{0.5f, 0, 0}});
    run(world, {&log});
    EXPECT_EQ(log.phases(), "B");
    // At x = 0.8 the ray passes outside the walker, which ends at 0.5, but hits the marker, which
    // reaches from 0 to 1. The hit can therefore be only the moved collider.
    const std::optional<Hit> hit = world.raycast({0.8f, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, marker);
    // The place it left must be empty, which would fail if queries still used the old bounds.
    EXPECT_FALSE(world.raycast({10, 5, 0}, {0, -1, 0}).has_value());
}

TEST_F(WorldContacts, DynamicBodyLandingBeginsOneCollision) {
    const ColliderId ground = addStatic(world, BoxShape{{5, 0.5f, 5}}, {0, 0, 0});
    const auto ball = addBody(world, BodyType::Dynamic, SphereShape{0.25f}, {0, 1.5f, 0});
    ContactLog log(ball.collider, ground);
    run(world, {&log}, 100);
    // In two simulated seconds the ball lands and rests. A solid pair logs no stays here, and a
    // small bounce must not show up as an end and a new begin.
    EXPECT_EQ(log.phases(), "B");
    ASSERT_EQ(log.kinds().size(), 1u);
    EXPECT_EQ(log.kinds().front(), ContactKind::Collision);
    // The box's top at 0.5 plus the radius of 0.25 gives 0.75.
    EXPECT_NEAR(world.bodyPose(ball.body).position.y, 0.75f, 0.05f);  // resting on the box
}

TEST_F(WorldContacts, SolidsThatNothingSimulatesReportNothing) {
    addStatic(world, BoxShape{{5, 0.5f, 5}}, {0, 0, 0});
    // This box overlaps both the static ground and the next kinematic one, so the two kinds of
    // pair that no simulation drives are covered together.
    addBody(world, BodyType::Kinematic, BoxShape{{1, 1, 1}}, {0, 0.5f, 0});
    addBody(world, BodyType::Kinematic, BoxShape{{1, 1, 1}}, {0.5f, 0.5f, 0});
    for (int i = 0; i < 3; ++i) {
        world.step(kStep);
        EXPECT_TRUE(world.takeContactEvents().empty());
    }
}

TEST_F(WorldContacts, CollidersOfOneBodyNeverTouchEachOther) {
    const auto body = addKinematicTrigger(world, {0, 0, 0}, 1.0f);
    ColliderDef second;
    second.shape = SphereShape{1.0f};
    second.body = body.body;
    second.isTrigger = true;
    const ColliderId other = world.createCollider(second);
    // A refused second collider would also leave the log empty, so its creation is checked first.
    ASSERT_FALSE(other.isNull());
    ContactLog log(body.collider, other);
    run(world, {&log}, 2);
    EXPECT_EQ(log.phases(), "");
}

TEST_F(WorldContacts, TriggerOnADynamicBodyFollowsItsFall) {
    const ColliderId ground = addStatic(world, BoxShape{{5, 0.5f, 5}}, {0, 0, 0});
    const auto faller = addBody(world, BodyType::Dynamic, SphereShape{0.2f}, {0, 3.0f, 0});
    ColliderDef sensor;
    // The sensor reaches 0.1 beyond the body's solid sphere. Resting at a height of 0.7, the body
    // holds it down to 0.4, below the ground's top at 0.5, so the contact lasts.
    sensor.shape = SphereShape{0.3f};
    sensor.body = faller.body;
    sensor.isTrigger = true;
    const ColliderId trigger = world.createCollider(sensor);
    ContactLog log(trigger, ground);
    // Five steps drop the body by only about 0.06, far too little to reach the ground; an early
    // event would mean wrong bounds.
    run(world, {&log}, 5);
    EXPECT_EQ(log.phases(), "");
    run(world, {&log}, 100);
    ASSERT_FALSE(log.phases().empty());
    EXPECT_EQ(log.phases().front(), 'B');
    // An end would mean that the trigger lagged behind its body or lost the ground while the body
    // rests on it.
    EXPECT_EQ(log.phases().find('E'), std::string::npos);
}

// A shape changed in place: its grown bounds find new pairs at once, static or carried.
TEST(WorldReshape, AGrownOrShrunkTriggerTouchesWhatItNowReaches) {
    for (const bool isStatic : {true, false}) {
        World world{nullptr};
        const ColliderId grower = isStatic ? addStatic(world, SphereShape{1.0f}, {0, 0, 0}, 0, true)
                                           : addKinematicTrigger(world, {0, 0, 0}, 1.0f).collider;
        // The other sphere spans x from 1.3 to 1.7, so a radius of 1.0 misses it, 2.0 reaches it
        // and 0.5 misses it again.
        const auto other = addBody(world, BodyType::Kinematic, SphereShape{0.2f}, {1.5f, 0, 0});
        ContactLog log(grower, other.collider);
        run(world, {&log});
        ASSERT_TRUE(world.setColliderShape(grower, SphereShape{2.0f}));
        run(world, {&log});
        ASSERT_TRUE(world.setColliderShape(grower, SphereShape{0.5f}));
        run(world, {&log});
        EXPECT_EQ(log.phases(), "BE") << (isStatic ? "static" : "kinematic");
        // The probe spans 1.4 to 1.6, which the grown shape would still cover but the shrunk one
        // does not.
        EXPECT_EQ(world.overlapSphere({1.5f, 0, 0}, 0.1f, QueryFilter{}).size(), 1u)
            << "only the other one: queries see the shrunk shape";
    }
}

TEST_F(WorldContacts, ReshapingKeepsTheContactsItStillTouches) {
    const auto trigger = addKinematicTrigger(world, {0, 0, 0}, 1.0f);
    // The near sphere spans 0.7 to 1.1 and the far one 1.8 to 2.2.
    const auto near = addBody(world, BodyType::Kinematic, SphereShape{0.2f}, {0.9f, 0, 0});
    const auto far = addBody(world, BodyType::Kinematic, SphereShape{0.2f}, {2.0f, 0, 0});
    ContactLog nearLog(trigger.collider, near.collider);
    ContactLog farLog(trigger.collider, far.collider);
    run(world, {&nearLog, &farLog});

    ASSERT_TRUE(world.setColliderShape(trigger.collider, SphereShape{2.0f}));  // grows
    run(world, {&nearLog, &farLog});
    // Replaces the sphere with another kind of shape. The box ends at 0.8, so it still reaches the
    // near sphere but loses the far one.
    ASSERT_TRUE(world.setColliderShape(trigger.collider, BoxShape{{0.8f, 0.8f, 0.8f}}));
    run(world, {&nearLog, &farLog});
    // An unbroken row of stays shows that a reshape does not restart a contact that goes on
    // touching.
    EXPECT_EQ(nearLog.phases(), "BSS");
    EXPECT_EQ(farLog.phases(), "BE");

    // A refused shape leaves the box in place, so the near contact simply goes on with another
    // stay.
    EXPECT_FALSE(world.setColliderShape(trigger.collider, SphereShape{-1.0f}));
    run(world, {&nearLog});
    EXPECT_EQ(nearLog.phases(), "BSSS");
}

}  // namespace
}  // namespace physics
