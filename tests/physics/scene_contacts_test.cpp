/*
 * Runs physics scenes on a headless device and checks the journal of enters, stays, exits and hits
 * that recorders write. A test builds objects with the fixture's helpers, changes transforms,
 * settings or lifetimes, lets frames() run one physics step per frame, then counts lines such as
 * "mover enter wall". A moved transform produces contacts only at the next step, while disabling
 * or remaking a collider delivers its exits inside the call. Destruction waits for the end of a
 * frame, so frames must run before its effects are checked. consistent(true) demands that no pair
 * is left open, consistent(false) allows pairs that still touch.
 */
#include <string>

#include <gtest/gtest.h>

#include "physics_scene/collider.hpp"
#include "physics_scene/physics_system.hpp"
#include "physics_scene/rigidbody.hpp"
#include "physics_scene/shape_colliders.hpp"
#include "scene_fixture.hpp"

namespace physics {
namespace {

using testing::kFrame;

class SceneContacts : public testing::SceneTest {};

TEST_F(SceneContacts, TriggerThroughAWallEntersStaysEveryStepAndExitsOnceOnBothSides) {
    engine::GameObject& wall = object("wall", {0, 0, 0});
    wall.addComponent<BoxCollider>().setSize({1, 4, 4});
    recorder(wall);
    engine::GameObject& mover = ball("mover", {-3, 0, 0});
    for (int i = 0; i < 60; ++i) {
        // The place is set before the step that should see it. Over 60 steps x runs from -3 to
        // 2.9, so the ball starts and ends clear of the wall and the pair can close.
        mover.transform().setPosition({-3.0f + 0.1f * static_cast<float>(i), 0, 0});
        frames();
    }
    // Touching from x = -1 to x = 1, about 20 steps.
    EXPECT_EQ(journal.count("mover enter wall"), 1);
    EXPECT_EQ(journal.count("wall enter mover"), 1);
    // The first touching step gives the enter instead of a stay, and rounding at the two edges may
    // cost another step, so 17 leaves some slack below 20.
    EXPECT_GE(journal.count("mover stay wall"), 17);
    EXPECT_EQ(journal.count("mover stay wall"), journal.count("wall stay mover"));
    EXPECT_EQ(journal.count("mover exit wall"), 1);
    EXPECT_EQ(journal.count("wall exit mover"), 1);
    EXPECT_TRUE(journal.consistent(true));
}

// The world leaves out stays nobody hears; a handler that starts hearing them gets them from
// the next step, on its own object or its body's.
TEST_F(SceneContacts, StaysReachWhoeverHearsThemFromTheNextStep) {
    engine::GameObject& fighter = object("fighter", {0, 0, 0});
    body(fighter, true);
    testing::ContactRecorder& listener = recorder(fighter);
    // This switches off only the stays; the enter must still arrive, as the count below shows.
    listener.setHandlesTriggerStay(false);
    engine::GameObject& hand = object("hand", {0, 0, 0}, &fighter.transform());
    // The hand carries the collider but no recorder, so what the journal gets from this side comes
    // through the fighter, the object of the hand's body.
    sphere(hand, 0.3f, true);
    engine::GameObject& target = ball("target", {0, 0, 0}, 0.3f);
    // With the target's stays off as well, neither side of the pair listens during the first five
    // steps.
    target.getComponent<testing::ContactRecorder>()->setHandlesTriggerStay(false);
    frames(5);
    EXPECT_EQ(journal.count("fighter enter target"), 1);
    EXPECT_EQ(journal.count("fighter stay target"), 0);
    listener.setHandlesTriggerStay(true);
    frames(5);
    // Five steps ran since the switch, and one is allowed to pass before the stays begin.
    EXPECT_GE(journal.count("fighter stay target"), 4);
    // The target never turned its stays on, so listening on one side must not bring them to the
    // other.
    EXPECT_EQ(journal.count("target stay hand"), 0);
    EXPECT_TRUE(journal.consistent(false));
}

TEST_F(SceneContacts, AColliderOnAChildReportsToItsBodysObjectToo) {
    engine::GameObject& fighter = object("fighter", {0, 0, 0});
    Rigidbody& rb = body(fighter, true);
    recorder(fighter);
    engine::GameObject& hand = object("hand", {0, 0, 0}, &fighter.transform());
    hand.transform().setLocalPosition({1, 1, 0});
    // The hand has no body of its own, so its collider attaches to the one on its parent, the
    // fighter.
    SphereCollider& handTrigger = sphere(hand, 0.2f, true);
    recorder(hand);
    EXPECT_EQ(handTrigger.attachedRigidbody(), &rb);
    // The hand is at (1, 1, 0), so the centres are 0.3 apart while the radii add up to 0.4, and
    // the two overlap.
    ball("target", {1, 1.3f, 0}, 0.2f);
    frames();
    EXPECT_EQ(journal.count("hand enter target"), 1);
    EXPECT_EQ(journal.count("fighter enter target"), 1);
    EXPECT_EQ(journal.count("target enter hand"), 1);  // the other side sees the hand's collider

    // The hand moves with the fighter, wherever the fighter goes.
    fighter.transform().setPosition({0, 5, 0});
    frames();
    EXPECT_EQ(journal.count("hand exit target"), 1);
    // The fighter's y of 5 plus the hand's local 1 gives 6.
    EXPECT_NEAR(handTrigger.worldPose().position.y, 6.0f, 1e-4f);
}

// A group or the ignoring of solids set before the collider is in the world holds there too,
// and a later change reaches the world collider.
TEST_F(SceneContacts, GroupsAndIgnoredSolidsFollowTheComponent) {
    engine::GameObject& a = ball("a", {0, 0, 0});
    engine::GameObject& b = object("b", {0.5f, 0, 0});
    body(b, true);
    // Inactive, b takes its trigger flag, group and ignoring of solids before it starts. The ball
    // a is already active when its group is set further down, so both orders are covered.
    b.setActive(false);
    auto& sensorB = b.addComponent<SphereCollider>();
    sensorB.setIsTrigger(true);
    sensorB.setContactGroups({1, 1});
    sensorB.setIgnoresSolids(true);
    recorder(b);
    b.setActive(true);
    a.getComponent<SphereCollider>()->setContactGroups({1, 1});
    engine::GameObject& solid = object("solid", {0, -0.5f, 0});
    body(solid, true);
    sphere(solid, 0.5f, false);
    frames(2);
    // Two colliders that both have {1, 1} do not meet, though they overlap. The solid keeps its
    // default groups, so a still enters it.
    EXPECT_EQ(journal.count("a enter b"), 0);
    EXPECT_EQ(journal.count("b enter solid"), 0);
    EXPECT_EQ(journal.count("a enter solid"), 1);

    // Clearing the groups of a is enough for the pair to meet, although b keeps {1, 1}.
    a.getComponent<SphereCollider>()->setContactGroups({});
    sensorB.setIgnoresSolids(false);
    frames(2);
    EXPECT_EQ(journal.count("a enter b"), 1);
    EXPECT_EQ(journal.count("b enter solid"), 1);
}

// A marker meant for one walker meets no other crowding it, as a sensor or not, also once the
// walker's world collider is made anew; with the walker gone it meets nobody.
TEST_F(SceneContacts, AColliderWithAnOnlyPartnerMeetsThatOneAlone) {
    engine::GameObject& marker = object("marker", {0, 0, 0});
    SphereCollider& mark = sphere(marker, 0.3f, true);
    recorder(marker);
    // The three overlap one another: marker and own are 0.2 apart, own and other 0.4, and their
    // radii add up to 0.6. Only the partner rule can keep a pair from meeting.
    engine::GameObject& own = ball("own", {0.2f, 0, 0}, 0.3f);
    engine::GameObject& other = ball("other", {-0.2f, 0, 0}, 0.3f);
    auto* ownCollider = own.getComponent<SphereCollider>();
    // With other as a sensor and own not yet one, the rule is tried against both sorts at once.
    other.getComponent<SphereCollider>()->setIgnoresSolids(true);
    mark.setOnlyPartner(ownCollider);
    frames(2);
    EXPECT_EQ(journal.count("marker enter own"), 1);
    EXPECT_EQ(journal.count("marker enter other"), 0);
    // The rule binds the marker alone; its partner is still free to meet others.
    EXPECT_EQ(journal.count("other enter own"), 1);

    ownCollider->setIgnoresSolids(true);
    ownCollider->setIsTrigger(false);  // a new world collider each time
    ownCollider->setIsTrigger(true);
    frames(2);
    // The second enter shows that the marker's tie follows the component and not the world
    // collider it had when the partner was set.
    EXPECT_EQ(journal.count("marker enter own"), 2);
    EXPECT_EQ(journal.count("marker enter other"), 0);

    device.destroy(own);
    frames(2);
    // One exit came from the remaking and one from the destruction.
    EXPECT_EQ(journal.count("marker exit own"), 2);
    // A destroyed partner does not lift the rule. The marker meets other only once that is named
    // as its new partner.
    EXPECT_EQ(journal.count("marker enter other"), 0);
    mark.setOnlyPartner(other.getComponent<SphereCollider>());
    frames(2);
    EXPECT_EQ(journal.count("marker enter other"), 1);
    EXPECT_TRUE(journal.consistent(false));
}

// Ways a touching pair is cut while the two still overlap, on one side or the other.
enum class Cut {
    DestroyObject,
    DestroyCollider,
    DisableCollider,
    DeactivateObject,
    StopDetectingCollisions,
    DeactivateBody
};

// One way of cutting, run as a test of its own. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits or underscores. The undoable flag must be false
// where the cut destroys something, since apply() cannot bring that back.
struct CutCase {
    const char* name;
    Cut cut;
    bool undoable;
};

class ContactCut : public SceneContacts, public ::testing::WithParamInterface<CutCase> {
  protected:
    // With `on` true this makes the cut, with false it takes it back by setting the opposite flag.
    // The two destroying cases do not look at `on` and would destroy again, so call them once,
    // with true.
    void apply(bool on, engine::GameObject& victim) {
        auto* collider = victim.getComponent<SphereCollider>();
        switch (GetParam().cut) {
            case Cut::DestroyObject:
                device.destroy(victim);
                break;
            case Cut::DestroyCollider:
                device.destroy(*collider);
                break;
            case Cut::DisableCollider:
                collider->setEnabled(!on);
                break;
            case Cut::DeactivateObject:
                victim.setActive(!on);
                break;
            case Cut::StopDetectingCollisions:
                victim.getComponent<Rigidbody>()->setDetectCollisions(!on);
                break;
            case Cut::DeactivateBody:
                victim.getComponent<Rigidbody>()->setEnabled(!on);
                break;
        }
    }
};

TEST_P(ContactCut, TheOtherSideGetsOneExitAndUndoingEntersAgain) {
    engine::GameObject& victim = ball("victim", {0, 0, 0});
    ball("other", {0.5f, 0, 0});
    frames(2);
    // Two steps give one enter and then one stay. These are asserts because the cut proves nothing
    // unless the pair is touching first.
    ASSERT_EQ(journal.count("other enter victim"), 1);
    ASSERT_EQ(journal.count("other stay victim"), 1);

    apply(true, victim);
    frames(3);  // destruction waits for the end of the frame
    EXPECT_EQ(journal.count("other exit victim"), 1);
    // A pair that went on touching would add stays in the later frames, so the last line would be
    // one.
    EXPECT_EQ(journal.lines.back().find("other stay"), std::string::npos);
    // The victim's own enter must be closed too, even where the victim is destroyed.
    EXPECT_TRUE(journal.consistent(true));

    if (GetParam().undoable) {
        apply(false, victim);
        frames();
        // Being switched back on counts as a new touch, so both sides get an enter and not a
        // resumed stay.
        EXPECT_EQ(journal.count("other enter victim"), 2);
        EXPECT_EQ(journal.count("victim enter other"), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, ContactCut,
    ::testing::Values(CutCase{"DestroyObject", Cut::DestroyObject, false},
                      CutCase{"DestroyCollider", Cut::DestroyCollider, false},
                      CutCase{"DisableCollider", Cut::DisableCollider, true},
                      CutCase{"DeactivateObject", Cut::DeactivateObject, true},
                      CutCase{"StopDetectingCollisions", Cut::StopDetectingCollisions, true},
                      CutCase{"DeactivateBody", Cut::DeactivateBody, true}),
    [](const ::testing::TestParamInfo<CutCase>& param) { return std::string(param.param.name); });

TEST_F(SceneContacts, DisabledAndDeactivatedCollidersEndAtOnceBeforeAnyStep) {
    engine::GameObject& a = ball("a", {0, 0, 0});
    engine::GameObject& b = ball("b", {0.5f, 0, 0});
    frames();
    // No frame runs between this call and the counts, so the exits must come from within
    // setEnabled().
    a.getComponent<SphereCollider>()->setEnabled(false);
    EXPECT_EQ(journal.count("b exit a"), 1);
    EXPECT_EQ(journal.count("a exit b"), 1);  // its object is still there to hear it
    // The pair is already closed here. A second exit sent by this call would have no enter before
    // it and make the journal inconsistent.
    b.setActive(false);
    EXPECT_TRUE(journal.consistent(true));
}

TEST_F(SceneContacts, HandlersMayDestroyAndSwitchOffWhatTheyTouch) {
    engine::GameObject& hunter = ball("hunter", {0, 0, 0});
    ball("prey", {0.5f, 0, 0});
    ball("bystander", {-0.5f, 0, 0});
    // On its first touch the hunter switches the prey's collider off and destroys itself.
    hunter.getComponent<testing::ContactRecorder>()->onEnter = [&](engine::Component& other) {
        if (other.gameObject().name() == "prey") {
            other.setEnabled(false);
            device.destroy(hunter);
        }
    };
    frames(3);
    EXPECT_EQ(device.find("hunter"), nullptr);
    // The pair is cut from both sides, by the disabled prey and the destroyed hunter, yet it must
    // report only one exit.
    EXPECT_EQ(journal.count("prey exit hunter"), 1);
    EXPECT_EQ(journal.count("bystander exit hunter"), 1);
    EXPECT_TRUE(journal.consistent(true));
}

TEST_F(SceneContacts, AColliderRemadeByAHandlerStillClosesItsContacts) {
    engine::GameObject& toucher = ball("toucher", {0, 0, 0});
    ball("shifter", {0.5f, 0, 0});
    // The witness is about 0.32 from the shifter and 0.5 from the toucher, so it has its own
    // contact with the collider that gets remade.
    ball("witness", {0.4f, 0.3f, 0});
    int remade = 0;
    toucher.getComponent<testing::ContactRecorder>()->onEnter = [&](engine::Component& other) {
        // The counter goes up only for the shifter. The first touch remakes the collider and the
        // second only counts, which stops an endless chain and leaves 2.
        if (other.gameObject().name() != "shifter" || remade++ > 0) return;
        // The component passed to the handler is the touched collider, so the cast to Collider
        // holds.
        static_cast<Collider&>(other).setIsTrigger(false);  // made anew, mid-delivery
    };
    frames(3);
    EXPECT_EQ(remade, 2);  // a solid still meets the trigger, so it is entered again
    EXPECT_EQ(journal.count("toucher exit shifter"), 1);
    EXPECT_EQ(journal.count("witness exit shifter"), 1);
    EXPECT_TRUE(journal.consistent(false));
}

TEST_F(SceneContacts, DynamicBodyLandsWithOneCollisionEnterAndWritesItsPoseBack) {
    engine::GameObject& ground = object("ground", {0, -0.5f, 0});
    // The box is 1 tall around y = -0.5, so its top is at 0 and a crate with half height 0.5 comes
    // to rest at y = 0.5.
    ground.addComponent<BoxCollider>().setSize({20, 1, 20});
    recorder(ground);
    engine::GameObject& crate = object("crate", {0, 2, 0});
    body(crate, false);
    crate.addComponent<BoxCollider>().setSize({1, 1, 1});
    recorder(crate);
    frames(100);
    // A hit is noted when the collision begins, so a crate that lies on the ground for many steps
    // still gives one line.
    EXPECT_EQ(journal.count("crate hit ground"), 1);
    EXPECT_EQ(journal.count("ground hit crate"), 1);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);

    // Moved by hand, it is teleported and falls again from there.
    crate.transform().setPosition({5, 3, 0});
    frames();
    EXPECT_NEAR(crate.transform().position().x, 5.0f, 1e-3f);
    EXPECT_LT(crate.transform().position().y, 3.0f);
    // A single step of 0.02 s lets it fall only slightly, so a height between 2.9 and 3 shows that
    // it started from the new place and that gravity acts on it.
    EXPECT_GT(crate.transform().position().y, 2.9f);
}

TEST_F(SceneContacts, ForcesAndVelocitiesMoveDynamicBodies) {
    engine::GameObject& puck = object("puck", {0, 10, 0});
    Rigidbody& rb = body(puck, false);
    puck.addComponent<SphereCollider>();
    rb.setUseGravity(false);
    rb.setMass(2.0f);
    rb.addForce({4, 0, 0}, ForceMode::Impulse);  // 2 units/s
    // Fifty frames of 0.02 s make one second, so 4 / 2 = 2 units/s carries the puck to x = 2.
    frames(50);
    EXPECT_NEAR(puck.transform().position().x, 2.0f, 0.05f);
    rb.setVelocity({0, 0, -1});
    frames(50);
    EXPECT_NEAR(puck.transform().position().z, -1.0f, 0.05f);
    // With gravity off, neither the impulse nor the set velocity has a part along y.
    EXPECT_NEAR(puck.transform().position().y, 10.0f, 1e-3f);
}

TEST_F(SceneContacts, LayerPairSwitchIncludesALayerWithItself) {
    for (int layer = 15; layer <= 21; ++layer) physics.setLayerCollision(layer, layer, false);
    EXPECT_FALSE(physics.layersCollide(15, 15));
    EXPECT_TRUE(physics.layersCollide(15, 16));
    // Layer 32 is out of range, and the call reports that by returning false.
    EXPECT_FALSE(physics.setLayerCollision(15, 32, false));
    engine::GameObject& a = ball("a", {0, 0, 0});
    engine::GameObject& sameFighter = ball("same", {0.5f, 0, 0});
    engine::GameObject& otherFighter = ball("other", {-0.5f, 0, 0});
    a.setLayer(15);
    sameFighter.setLayer(15);
    otherFighter.setLayer(16);
    frames(2);
    EXPECT_EQ(journal.count("a enter same"), 0);
    EXPECT_EQ(journal.count("a enter other"), 1);

    // The new layers turn both answers around: 15 with 17 may meet, 15 with 15 may not. One step
    // ends the old contact and begins the new one.
    sameFighter.setLayer(17);  // the collider's layer is its object's
    otherFighter.setLayer(15);
    frames();
    EXPECT_EQ(journal.count("a enter same"), 1);
    EXPECT_EQ(journal.count("a exit other"), 1);
}

TEST_F(SceneContacts, CollidersFollowTheirObjectsScaleAndSize) {
    engine::GameObject& grower = ball("grower", {0, 0, 0});
    ball("near", {2.0f, 0, 0});
    frames();
    EXPECT_EQ(journal.count("grower enter near"), 0);
    // The radius becomes 0.5 * 3 = 1.5, and with the other ball's 0.5 it just reaches across the
    // 2.0 between the centres.
    grower.transform().setLocalScale(glm::vec3{3.0f});
    frames();
    EXPECT_EQ(journal.count("grower enter near"), 1);
    // The radius is still scaled: 0.3 * 3 = 0.9, and 0.9 + 0.5 = 1.4 falls short of 2.0.
    grower.getComponent<SphereCollider>()->setRadius(0.3f);  // a bot trims its volume
    frames();
    EXPECT_EQ(journal.count("grower exit near"), 1);
    EXPECT_TRUE(journal.consistent(true));
}

TEST_F(SceneContacts, StaticTriggersFollowTheirTransformsToo) {
    engine::GameObject& marker = object("marker", {10, 0, 0});
    // The marker gets no Rigidbody, so only its transform can bring it to the walker.
    sphere(marker, 0.5f, true);
    recorder(marker);
    ball("walker", {0, 0, 0});
    frames();
    marker.transform().setPosition({0.4f, 0, 0});
    frames();
    EXPECT_EQ(journal.count("marker enter walker"), 1);
}

TEST_F(SceneContacts, CollidersMoveToTheBodyThatComesAndStayWhenItGoes) {
    engine::GameObject& cart = object("cart", {0, 0, 0});
    SphereCollider& wheel = sphere(cart, 0.5f, true);
    recorder(cart);
    ball("post", {0.5f, 0, 0});
    frames();
    EXPECT_EQ(wheel.attachedRigidbody(), nullptr);
    EXPECT_EQ(journal.count("cart enter post"), 1);

    // A body added later takes the collider along; it is made anew for it, so its contacts
    // end and begin again.
    Rigidbody& rb = body(cart, true);
    EXPECT_EQ(wheel.attachedRigidbody(), &rb);
    // No frame has run since the body was added, so this exit was delivered while body() was at
    // work.
    EXPECT_EQ(journal.count("cart exit post"), 1);
    frames();
    EXPECT_EQ(journal.count("cart enter post"), 2);
    cart.transform().setPosition({0, 3, 0});
    frames();
    EXPECT_EQ(journal.count("cart exit post"), 2);
    EXPECT_NEAR(wheel.worldPose().position.y, 3.0f, 1e-4f);

    // Without its body the collider is static again, and still where its object is.
    device.destroy(rb);
    frames();
    EXPECT_EQ(wheel.attachedRigidbody(), nullptr);
    EXPECT_EQ(physics.overlapSphere({0, 3, 0}, 0.1f).size(), 1u);
    cart.transform().setPosition({0.5f, 0, 0});
    frames();
    EXPECT_EQ(journal.count("cart enter post"), 3);

    // A trigger turned solid still meets the trigger it touches.
    wheel.setIsTrigger(false);
    // The setter remakes the collider and sends the exit at once; the new enter needs a step.
    EXPECT_EQ(journal.count("cart exit post"), 3);
    frames();
    EXPECT_EQ(journal.count("cart enter post"), 4);
    EXPECT_TRUE(journal.consistent(false));
}

// Two devices in one process: each physics layer is its own.
TEST(PhysicsDevices, TwoDevicesSimulateApart) {
    testing::ContactJournal journal;  // outlives the devices, which report exits as they close
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    engine::Device first(testing::deviceSettings("first", sink));
    engine::Device second(testing::deviceSettings("second", sink));
    for (engine::Device* device : {&first, &second}) {
        // There is no fixture here, so physics is installed on the two devices by hand.
        installPhysics(*device);
        for (const auto& [name, x] : {std::pair{"a", 0.0f}, std::pair{"b", 0.5f}}) {
            engine::GameObject& o = device->createObject(device->name() + "." + name);
            o.transform().setPosition({x, 0, 0});
            o.setLayer(3);
            o.addComponent<Rigidbody>().setIsKinematic(true);
            o.addComponent<SphereCollider>().setIsTrigger(true);
            o.addComponent<testing::ContactRecorder>().journal = &journal;
        }
    }
    // Only the first device loses the pair of layer 3 with itself. The second has the same scene
    // and must still report the contact.
    physicsOf(first).setLayerCollision(3, 3, false);
    for (int i = 0; i < 3; ++i) {
        first.tick(kFrame);
        second.tick(kFrame);
    }
    EXPECT_EQ(journal.count("first.a enter first.b"), 0);
    EXPECT_EQ(journal.count("second.a enter second.b"), 1);
    // Three ticks give one enter and then two stays.
    EXPECT_EQ(journal.count("second.a stay second.b"), 2);
    EXPECT_TRUE(physicsOf(second).layersCollide(3, 3));
}

}  // namespace
}  // namespace physics
