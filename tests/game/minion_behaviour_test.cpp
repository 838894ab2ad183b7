// Minions in a solo match on the real data: capture and change of sides, following the slot,
// fighting a target, the contacts that choose and drop targets, and the registry's odd values.
#include <cmath>

#include <gtest/gtest.h>

#include "arena/minion_script.hpp"
#include "fight_lab.hpp"
#include "match/match_record.hpp"
#include "nav/nav_mesh_agent.hpp"
#include "physics_scene/collider.hpp"

namespace game_testing {
namespace {

// The minion must still exist, since its ref is dereferenced unchecked. The returned reference is
// good only while it lives, so tests that remove a minion hold an engine::Ref instead.
MinionScript& spawnedMinion(GameDevice& d, int id) {
    return *d.statics().minions[static_cast<std::size_t>(id)].get();
}

// Writes the registry as a capture would and lets the minion see it.
MinionScript& captured(SoloMatch& m, int id, PlayerManager& master) {
    m.device.statics().minionMasters[static_cast<std::size_t>(id)] = master.viewId();
    // The minion reads the registry during its own update, so its master, slot and health are
    // current only after this frame. A first capture and a change of sides both go this way.
    m.lab.frame();
    return spawnedMinion(m.device, id);
}

// Height is dropped so that distances are measured on the ground plane, where anchors and minions
// may differ in height.
glm::vec3 flat(glm::vec3 p) {
    return {p.x, 0.0f, p.z};
}

// The minion must have a master, so call this after captured(). Its placement is the child index
// under the master's "Locations", and the answer moves and turns with the master.
glm::vec3 slotOf(const MinionScript& minion) {
    const PlayerManager& master = *minion.master.get();
    engine::Transform* anchors = master.transform().find("Locations");
    return anchors->child(minion.placement)->position();
}

// Puts the minion on the ground beside `point` so that its distance to it is exactly `d`.
void placeAtExactly(MinionScript& minion, glm::vec3 point, float d) {
    point = flat(point);
    glm::vec3 at = point + glm::vec3(d, 0.0f, 0.0f);
    // Adding d to a coordinate rounds, so the measured distance can miss d by a few float steps.
    // The minion lies on the +x side, where a larger x means a larger distance: too short steps x
    // up, too long steps it down, one representable value at a time. The count of 64 ends the
    // search if no value fits.
    for (int i = 0; i < 64 && glm::distance(at, point) != d; ++i)
        at.x = std::nextafter(at.x, glm::distance(at, point) < d ? 1e9f : -1e9f);
    // A failed assertion leaves only this helper, before the minion is moved; the calling test
    // carries on with the failure recorded.
    ASSERT_EQ(glm::distance(at, point), d);
    minion.transform().setPosition(at);
}

// The trigger handlers take a collider, so tests pass this one to act out a contact without moving
// anything.
physics::Collider& colliderOf(MinionScript& minion) {
    return *minion.getComponent<physics::Collider>();
}

// A solo Classic match in play, its bots held where they stand.
class MinionsInPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests may rely on a
        // started match.
        ASSERT_TRUE(m.started);
        holdBotsStill(m.device);
    }
    // GoogleTest builds a new fixture for each test, so every test has its own match and registry
    // changes do not leak between them.
    SoloMatch m;
};
using MinionCapture = MinionsInPlay;
using MinionAttack = MinionsInPlay;
using MinionFollow = MinionsInPlay;
using MinionTargets = MinionsInPlay;
using MinionBlows = MinionsInPlay;
using MinionReport = MinionsInPlay;
using MinionRoam = MinionsInPlay;

TEST_F(MinionCapture, AFirstCaptureAddsOneToHealthAndCeilingAndAChangeOfSidesNothing) {
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(0);
    // Both values are taken before the capture, so the checks hold whatever base health the mode
    // gives.
    const float health = sam.Health;
    const float ceiling = sam.maxHealth;
    MinionScript& minion = captured(m, 20, sam);
    EXPECT_EQ(minion.master.get(), &sam);
    EXPECT_EQ(minion.state, MinionScript::kFollow);
    EXPECT_EQ(minion.hp, 3);
    EXPECT_EQ(sam.minionCount, 1);
    EXPECT_EQ(sam.Health, health + 1.0f);
    EXPECT_EQ(sam.maxHealth, ceiling + 1.0f);
    // The master's slot list and the minion's placement must name each other, or the minion would
    // follow an anchor that another one may be given.
    EXPECT_EQ(sam.minions[static_cast<std::size_t>(minion.placement)].get(), &minion);
    EXPECT_EQ(minion.navMeshAgent->radius(), 0.4f);
    EXPECT_EQ(minion.navMeshAgent->avoidancePriority(), 2);

    const float botHealth = bot.Health;
    const float botCeiling = bot.maxHealth;
    // The same id is written again, so `minion` is still the same object, now with another master.
    captured(m, 20, bot);
    EXPECT_EQ(minion.master.get(), &bot);
    EXPECT_EQ(bot.minionCount, 1);
    EXPECT_EQ(sam.minionCount, 0);
    // The old slot is named by number, because minion.placement now refers to a place in the bot's
    // group.
    EXPECT_FALSE(sam.minions[static_cast<std::size_t>(0)]);
    EXPECT_EQ(bot.Health, botHealth);
    EXPECT_EQ(bot.maxHealth, botCeiling);
    // Sam's capture stays counted after the loss; the tallies tell what happened and do not follow
    // the present group size.
    EXPECT_EQ(sam.minionTally.captures, 1);
    EXPECT_EQ(sam.minionTally.lost, 1);
    EXPECT_EQ(bot.minionTally.sideChangesWon, 1);
}

TEST(MinionBest, AChangeOfSidesRaisesBestOnlyAboveItsValue) {
    struct Case {
        int bestBefore;
        int bestAfter;
    };
    // The bot ends with a group of one. A best of 0 therefore rises to 1, a best of 1 is equal and
    // stays, and 5 is not lowered.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{5, 5}}) {
        SoloMatch m;
        ASSERT_TRUE(m.started);
        holdBotsStill(m.device);
        captured(m, 21, m.human());
        // The best is set after the first capture, so only the change of sides can raise it. The
        // live value and the stored one are set together because both are checked.
        m.device.statics().best = c.bestBefore;
        prefs(m.device.device).setInt("best", c.bestBefore);
        captured(m, 21, m.bot(0));  // a bot's count counts too
        EXPECT_EQ(m.device.statics().best, c.bestAfter) << c.bestBefore;
        EXPECT_EQ(prefs(m.device.device).getInt("best"), c.bestAfter) << c.bestBefore;
    }
}

TEST_F(MinionCapture, ARegistryValueNamingNoLiveFighterRemovesTheMinion) {
    PlayerManager& sam = m.human();
    // An engine::Ref turns empty when its object is destroyed, which makes the removal visible; a
    // plain reference would dangle.
    engine::Ref<MinionScript> wild = m.device.statics().minions[30];
    m.device.statics().minionMasters[30] = 987654;  // no fighter has this view id
    // The frame inside captured() also lets minion 30 see its bad value, so the unowned minion is
    // already being dealt with here.
    engine::Ref<MinionScript> owned(captured(m, 31, sam));
    m.device.statics().minionMasters[31] = 987654;  // a change of sides to nobody
    m.lab.frames(2);
    EXPECT_FALSE(wild);
    EXPECT_FALSE(owned);
    EXPECT_EQ(sam.minionCount, 0);
    EXPECT_FALSE(sam.minions[0]);
}

TEST_F(MinionCapture, MinusOneRemovesTheMinionAndFreesItsSlot) {
    PlayerManager& sam = m.human();
    engine::Ref<MinionScript> minion(captured(m, 32, sam));
    // The roaming marker is an object of its own. It is held separately to show that it goes away
    // with its minion and is not left in the scene.
    engine::Ref<engine::GameObject> marker = minion->waypointInstance;
    ASSERT_TRUE(marker);
    m.device.statics().minionMasters[32] = -1;
    m.lab.frames(2);
    EXPECT_FALSE(minion);
    EXPECT_FALSE(marker);
    EXPECT_EQ(sam.minionCount, 0);
    // A registry value of -1 is counted as a death by train, and the master's slot is freed as
    // well.
    EXPECT_EQ(sam.minionTally.trainDeaths, 1);
}

// The follow band, with the minion exactly on its edges: inside 0.6 the agent stops, beyond 1
// it walks to the slot, and on or between the edges it is left as it was.
TEST(MinionFollowBand, ItsEdgesLeaveTheAgentAsItWas) {
    struct Case {
        float distance;
        bool stoppedAfter;
        bool newDestination;
    };
    const Case cases[] = {
        {0.599f, true, false}, {0.6f, false, false}, {1.0f, false, false}, {1.001f, false, true}};
    for (const Case& c : cases) {
        SoloMatch m;
        ASSERT_TRUE(m.started);
        holdBotsStill(m.device);
        MinionScript& minion = captured(m, 22, m.human());
        nav::NavMeshAgent& agent = *minion.navMeshAgent;
        // This destination lies far from the slot, so a test can tell an agent that was left alone
        // from one sent to its slot.
        const glm::vec3 far(-9.0f, 0.0f, -9.0f);
        ASSERT_TRUE(agent.setDestination(far));
        // The agent starts out walking, so a stop seen afterwards comes from the update under
        // test.
        agent.setStopped(false);
        const glm::vec3 slot = slotOf(minion);
        placeAtExactly(minion, slot, c.distance);
        // update() is called directly instead of running a frame. A frame would also move the
        // agent and the master and spoil the exact distance.
        minion.update();
        EXPECT_EQ(agent.isStopped(), c.stoppedAfter) << c.distance;
        const glm::vec3 expected = c.newDestination ? flat(slot) : far;
        // At 0.599 the agent is stopped but keeps its far destination. At 0.6 and 1.0 nothing
        // changes, so both comparisons are strict. At 1.001 it walks on, now to the slot.
        EXPECT_LT(glm::distance(flat(agent.destination()), expected), 0.05f) << c.distance;
    }
}

// Standing close, the minion strikes still; a little farther it strikes on the move; farther
// still it walks up to the target.
TEST(MinionAttackBands, StrikesStandingThenMovingThenWalksUp) {
    struct Case {
        float distance;
        bool attacking;
        bool stopped;
        bool walksToTarget;
    };
    // The rows lie on either side of two limits: standing still ends somewhere between 0.5 and
    // 1.0, and striking ends between 1.49 and 2.0.
    const Case cases[] = {{0.5f, true, true, false},
                          {1.0f, true, false, false},
                          {1.49f, true, false, false},
                          {2.0f, false, false, true}};
    for (const Case& c : cases) {
        SoloMatch m;
        ASSERT_TRUE(m.started);
        holdBotsStill(m.device);
        PlayerManager& sam = m.human();
        MinionScript& minion = captured(m, 23, sam);
        MinionScript& enemy = spawnedMinion(m.device, 24);
        // The first number is the minion that is to fight and the second is its target; -1 in the
        // second place clears the target.
        sam.setMinionTargetRPC(23, 24);
        ASSERT_EQ(minion.state, MinionScript::kAttack);
        minion.navMeshAgent->setStopped(false);
        // The fight takes place at the minion's own slot, so the rule that drops a target when the
        // minion is more than six away from its slot cannot interfere.
        const glm::vec3 here = flat(slotOf(minion));
        minion.transform().setPosition(here);
        enemy.transform().setPosition(here + glm::vec3(0.0f, 0.0f, c.distance));
        minion.update();
        EXPECT_EQ(minion.attacking(), c.attacking) << c.distance;
        EXPECT_EQ(minion.navMeshAgent->isStopped(), c.stopped) << c.distance;
        EXPECT_EQ(minion.navMeshAgent->speed(), 8.0f);
        if (c.walksToTarget) {
            EXPECT_LT(glm::distance(flat(minion.navMeshAgent->destination()),
                                    flat(enemy.transform().position())),
                      0.05f);
        }
    }
}

TEST_F(MinionAttack, AnAttackerFartherThanSixFromItsSlotGivesUpItsTarget) {
    PlayerManager& sam = m.human();
    MinionScript& minion = captured(m, 25, sam);
    sam.setMinionTargetRPC(25, 26);
    // 6.5 is just over the limit of six, measured from the slot and not from the target.
    minion.transform().setPosition(flat(slotOf(minion)) + glm::vec3(6.5f, 0.0f, 0.0f));
    minion.update();
    EXPECT_EQ(minion.state, MinionScript::kFollow);
    EXPECT_FALSE(minion.targetEnemy);  // the drop went to every device, this one included
}

TEST_F(MinionFollow, AMinionFallenOutOfTheArenaIsPutBackBesideItsMaster) {
    PlayerManager& sam = m.human();
    MinionScript& minion = captured(m, 27, sam);
    // The point is below the floor as well as away from the master, as after a fall. One update
    // must bring the minion back without any walking.
    minion.transform().setPosition(glm::vec3(30.0f, -6.0f, 30.0f));
    minion.update();
    EXPECT_LT(glm::distance(flat(minion.transform().position()), flat(sam.transform().position())),
              0.5f);
}

// Bot masters stand their minions at the anchors humans use.
TEST_F(MinionFollow, ABotsMinionWalksToItsSlotBesideTheBot) {
    PlayerManager& bot = m.bot(2);
    MinionScript& minion = captured(m, 28, bot);
    m.lab.frames(60 * 6);
    // One is the outer edge of the follow band, beyond which the minion would still be walking
    // after these six seconds.
    EXPECT_LE(minion.distanceToMaster, 1.0f);
    // This rules out a slot that lies on the bot itself, where the check above would pass without
    // any anchors in use.
    EXPECT_NE(glm::distance(flat(slotOf(minion)), flat(bot.transform().position())), 0.0f);
}

TEST_F(MinionTargets, ABotsMinionChangesTargetAtMostEveryTwoSecondsAHumansAtOnce) {
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(0);
    MinionScript& botMinion = captured(m, 33, bot);
    MinionScript& samMinion = captured(m, 34, sam);
    MinionScript& first = spawnedMinion(m.device, 35);
    MinionScript& second = spawnedMinion(m.device, 36);
    // Either minion may have found a target during the capture frames, so both are cleared before
    // the contacts are acted out.
    bot.setMinionTargetRPC(33, -1);
    sam.setMinionTargetRPC(34, -1);

    // The timer is set by hand to 1.5 and then 2.5, on either side of the two seconds, so that no
    // frames need to run.
    botMinion.targetTimer = 1.5f;
    botMinion.onTriggerEnter(colliderOf(first));
    EXPECT_FALSE(botMinion.targetEnemy);
    botMinion.targetTimer = 2.5f;
    botMinion.onTriggerEnter(colliderOf(first));
    EXPECT_EQ(botMinion.targetEnemy.get(), &first.gameObject());
    // Taking a target starts the wait again, and that is why the exit and the second contact below
    // are both ignored.
    EXPECT_EQ(botMinion.targetTimer, 0.0f);
    botMinion.onTriggerExit(colliderOf(first));
    EXPECT_EQ(botMinion.targetEnemy.get(), &first.gameObject());  // too soon to drop it
    bot.setMinionTargetRPC(33, -1);
    botMinion.onTriggerEnter(colliderOf(second));
    EXPECT_FALSE(botMinion.targetEnemy);  // too soon for another

    // Zero would hold a bot's minion back; a human's takes the target all the same.
    samMinion.targetTimer = 0.0f;
    samMinion.onTriggerEnter(colliderOf(first));
    EXPECT_EQ(samMinion.targetEnemy.get(), &first.gameObject());
    samMinion.onTriggerEnter(colliderOf(second));
    EXPECT_EQ(samMinion.targetEnemy.get(), &first.gameObject());  // it has one already
    samMinion.onTriggerExit(colliderOf(first));
    EXPECT_FALSE(samMinion.targetEnemy);
    // A minion owned by another fighter is as good a target as an unowned one.
    samMinion.onTriggerEnter(colliderOf(botMinion));
    EXPECT_EQ(samMinion.targetEnemy.get(), &botMinion.gameObject());
}

TEST_F(MinionTargets, AMinionOfTheSameMasterIsNoTarget) {
    PlayerManager& sam = m.human();
    MinionScript& one = captured(m, 37, sam);
    MinionScript& other = captured(m, 38, sam);
    sam.setMinionTargetRPC(37, -1);
    one.onTriggerEnter(colliderOf(other));
    EXPECT_FALSE(one.targetEnemy);
    // A target that came over to the same master is dropped at the blow.
    sam.setMinionTargetRPC(37, 38);
    one.hitMinionM();
    EXPECT_FALSE(one.targetEnemy);
    EXPECT_EQ(one.state, MinionScript::kFollow);
    // The target is dropped before any damage is done, so the ally still has its full three
    // points.
    EXPECT_EQ(other.hp, 3);
}

TEST_F(MinionBlows, ThreeBlowsOfAnOwnedMinionHandItsTargetToTheMaster) {
    PlayerManager& sam = m.human();
    MinionScript& striker = captured(m, 39, sam);
    MinionScript& victim = captured(m, 40, m.bot(0));
    sam.setMinionTargetRPC(39, 40);
    // The blow is called directly, so the count does not depend on attack timing or distance. From
    // 3 points, two blows leave 1.
    striker.hitMinionM();
    striker.hitMinionM();
    EXPECT_EQ(victim.hp, 1);
    EXPECT_TRUE(striker.hitEffect->activeSelf());
    // The owner does not change while the victim has points left, even after it was hit.
    EXPECT_EQ(m.device.statics().minionMasters[40], m.bot(0).viewId());
    striker.hitMinionM();
    // The last blow writes the registry at once, but the victim's own master field follows only in
    // the next frame.
    EXPECT_EQ(m.device.statics().minionMasters[40], sam.viewId());
    EXPECT_FALSE(striker.targetEnemy);
    EXPECT_FALSE(striker.attacking());
    m.lab.frame();
    EXPECT_EQ(victim.master.get(), &sam);
    EXPECT_EQ(sam.minionCount, 2);
}

TEST_F(MinionRoam, ReachingItsOwnMarkerSendsAMinionToItsNextRoutePoint) {
    MinionScript& minion = spawnedMinion(m.device, 41);
    ASSERT_EQ(minion.state, MinionScript::kRoam);
    engine::GameObject& marker = *minion.waypointInstance.get();
    // The marker carries its minion's id as its name, which is how a minion can tell its own from
    // the others.
    EXPECT_EQ(marker.name(), "41");
    MinionScript& other = spawnedMinion(m.device, 42);
    const int before = minion.currentDestination;
    minion.onTriggerEnter(*other.waypointInstance->getComponent<physics::Collider>());
    EXPECT_EQ(minion.currentDestination, before);  // another minion's marker
    for (int k = 1; k <= 4; ++k) {
        minion.onTriggerEnter(*marker.getComponent<physics::Collider>());
        // The route has four points and wraps round. Starting from 0, the contacts lead to 1, 2, 3
        // and back to 0.
        const int next = (before + k) % 4;
        EXPECT_EQ(minion.currentDestination, next);
        // The marker is moved to the new point each time, so the next contact happens there.
        EXPECT_EQ(marker.transform().position(),
                  minion.roamTargets[static_cast<std::size_t>(next)]);
    }
}

// Left alone, roaming minions walk their routes marker to marker.
TEST_F(MinionRoam, RoamingMinionsWalkFromMarkerToMarker) {
    // Eight seconds of real walking, in contrast to the contacts called by hand above.
    m.lab.frames(60 * 8);
    int advanced = 0;
    // The registry's ref may be empty, so each one is tested before use. A minion that is back at
    // point 0 is not counted, and the threshold of 40 out of 83 leaves room for that.
    for (int id = 0; id < 83; ++id)
        if (MinionScript* minion = m.device.statics().minions[static_cast<std::size_t>(id)].get())
            advanced += minion->currentDestination != 0 ? 1 : 0;
    EXPECT_GT(advanced, 40);
}

TEST_F(MinionReport, TheReportTellsEachFightersGroupAndEveryMinionsMaster) {
    PlayerManager& sam = m.human();
    captured(m, 43, sam);
    // 130 frames are a little more than two seconds, so at least two one-second samples of the
    // group size exist.
    m.lab.frames(130);  // two seconds of play
    const nlohmann::json report = toJson(liveRecord(m.device.device));
    // The pointer refers into `report`, which outlives it. It stays null if no fight has Sam's
    // view id, and the assertion below catches that.
    const nlohmann::json* line = nullptr;
    for (const auto& f : report["fights"])
        if (f["viewId"] == sam.viewId()) line = &f;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ((*line)["captures"], 1);
    EXPECT_EQ((*line)["sideChangesWon"], 0);
    EXPECT_EQ((*line)["minionsLost"], 0);
    EXPECT_EQ((*line)["deathsByTrain"], 0);
    EXPECT_EQ((*line)["peakGroup"], 1);
    ASSERT_GE((*line)["groupBySecond"].size(), 2u);
    EXPECT_EQ((*line)["groupBySecond"].back(), 1);
    // All minions are counted, so those without a master have to be listed too and not only the
    // captured one.
    int minions = 0;
    for (const auto& minion : report["minions"]) {
        ++minions;
        if (minion["id"] == 43) {
            EXPECT_EQ(minion["master"], sam.viewId());
        }
    }
    EXPECT_EQ(minions, 83);
}

}  // namespace
}  // namespace game_testing
