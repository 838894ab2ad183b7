// Fights seen from two devices: a punch, a throw and an escape must come out the same on
// both, and each only once.
#include <gtest/gtest.h>

#include "fight_lab.hpp"

namespace game_testing {
namespace {

// Checks that two devices in one room agree on the outcome of a fight. Each device holds its own
// copy of both fighters, so a test acts on the copy of the device that decides, runs shared lab
// frames to let the messages travel, and then compares the copies. Health and the tallies reveal
// an effect that was applied twice as well as one that never arrived.
TEST(FightDevices, APunchChangesHealthOnEveryDeviceOnce) {
    DuoMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& ann = m.annOn(m.ann);
    ann.lockedPlayer = engine::Ref<PlayerManager>(m.benOn(m.ann));
    ann.actionTimer = 0.0f;
    ann.hitMinion();
    EXPECT_FLOAT_EQ(m.benOn(m.ann).Health, 8.0f);
    m.lab.frames(30);
    EXPECT_FLOAT_EQ(m.benOn(m.ann).Health, 8.0f);
    EXPECT_FLOAT_EQ(m.benOn(m.ben).Health, 8.0f);
    // Another second with no new punch: a hit that was applied again late would bring a copy down
    // to 6.
    m.lab.frames(60);
    EXPECT_FLOAT_EQ(m.benOn(m.ann).Health, 8.0f);
    EXPECT_FLOAT_EQ(m.benOn(m.ben).Health, 8.0f);
}

// Ann (the master) grabs Ben: her device decides the grab and, later, the throw.
void annGrabsBen(DuoMatch& m) {
    grab(m.annOn(m.ann), m.benOn(m.ann));
}

TEST(FightDevices, AThrowIsSeenTheSameOnBothDevicesAndHurtsOnce) {
    DuoMatch m;
    ASSERT_TRUE(m.started);
    annGrabsBen(m);
    ASSERT_TRUE(m.lab.runUntil([&] { return m.benOn(m.ben).beingCarried; }, 30));
    // The escape slider belongs to the player being carried, so it must not appear on the
    // carrier's screen.
    EXPECT_TRUE(escapePanelShown(m.ben));
    EXPECT_FALSE(escapePanelShown(m.ann));
    // The flight is over by the time of the final checks, so it is sampled on every frame of the
    // eight seconds and remembered per device.
    bool flewOnAnn = false, flewOnBen = false;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        m.lab.frame();
        flewOnAnn = flewOnAnn || m.benOn(m.ann).onAir;
        flewOnBen = flewOnBen || m.benOn(m.ben).onAir;
    }
    EXPECT_TRUE(flewOnAnn);
    EXPECT_TRUE(flewOnBen);
    for (GameDevice* d : {&m.ann, &m.ben}) {
        PlayerManager& ben = m.benOn(*d);
        // The throw costs 3 of the 10 points; taken twice, it would leave 4.
        EXPECT_FLOAT_EQ(ben.Health, 7.0f) << d->device.name();
        EXPECT_FALSE(ben.beingCarried) << d->device.name();
        // The thrower is compared with the same device's copy of Ann, because the devices do not
        // share fighter objects.
        EXPECT_EQ(ben.lastThrower.get(), &m.annOn(*d)) << d->device.name();
        EXPECT_EQ(m.annOn(*d).tally.throws, 1) << d->device.name();
        EXPECT_EQ(m.annOn(*d).tally.grabs, 1) << d->device.name();
        EXPECT_EQ(m.annOn(*d).holdingPlayer, 0) << d->device.name();
    }
}

TEST(FightDevices, AnEscapeReachesBothDevicesAndTheCarrierDoesNotThrow) {
    DuoMatch m;
    ASSERT_TRUE(m.started);
    annGrabsBen(m);
    ASSERT_TRUE(m.lab.runUntil([&] { return m.benOn(m.ben).beingCarried; }, 30));
    m.lab.frames(30);  // in Ann's hand by now
    // The taps go to Ben's device and stop as soon as his own copy is free. The limit of eight
    // makes a failed escape end at the assertion below instead of looping forever.
    for (int t = 0; t < 8 && m.benOn(m.ben).beingCarried; ++t) tap(m.lab, m.ben);
    ASSERT_FALSE(m.benOn(m.ben).beingCarried);
    bool flew = false;
    // Six seconds of watching both copies, so that a throw still carried out after the escape
    // would be seen on either device.
    for (int frame = 0; frame < 60 * 6; ++frame) {
        m.lab.frame();
        flew = flew || m.benOn(m.ann).onAir || m.benOn(m.ben).onAir;
    }
    EXPECT_FALSE(flew);
    for (GameDevice* d : {&m.ann, &m.ben}) {
        PlayerManager& ben = m.benOn(*d);
        EXPECT_FALSE(ben.beingCarried) << d->device.name();
        EXPECT_EQ(ben.carryingHand(), nullptr) << d->device.name();
        EXPECT_FLOAT_EQ(ben.Health, 10.0f) << d->device.name();
        EXPECT_EQ(ben.tally.escapes, 1) << d->device.name();
        EXPECT_FALSE(ben.lastThrower) << d->device.name();
        EXPECT_EQ(m.annOn(*d).holdingPlayer, 0) << d->device.name();
        EXPECT_EQ(m.annOn(*d).tally.throws, 0) << d->device.name();
    }
}

}  // namespace
}  // namespace game_testing
