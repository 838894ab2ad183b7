// Minions across devices: two humans on two devices and one server, every device running its
// own minions, agreeing through the registry and the masters' RPCs.
#include <algorithm>

#include <gtest/gtest.h>

#include "arena/minion_script.hpp"
#include "fight_lab.hpp"
#include "match/match_record.hpp"
#include "match/minion_ids.hpp"
#include "physics_scene/shape_colliders.hpp"

namespace game_testing {
namespace {

MinionScript* minionOn(GameDevice& d, int id) {
    return d.statics().minions[static_cast<std::size_t>(id)].get();
}

int masterOn(GameDevice& d, int id) {
    MinionScript* minion = minionOn(d, id);
    const PlayerManager* master = minion ? minion->master.get() : nullptr;
    return master ? master->viewId() : 0;
}

// Every device's minions now have the masters the registry names there.
bool allFollowTheRegistry(DuoMatch& m, int id, int viewId) {
    return masterOn(m.ann, id) == viewId && masterOn(m.ben, id) == viewId;
}

TEST(MinionDevices, ACaptureChangesSidesOnEveryDeviceOneFrameAfterItsRegistryChanges) {
    DuoMatch m;
    ASSERT_TRUE(m.started);
    holdBotsStill(m.ann);
    PlayerManager& bot = *botsOf(m.ann).front();
    const int botId = bot.viewId();
    // The master client writes the registry; the other device learns it by replication.
    m.ann.statics().minionMasters[12] = botId;
    ASSERT_TRUE(m.lab.runUntil([&] { return allFollowTheRegistry(m, 12, botId); }, 60));

    // Ann's device captures it from the bot: the RPC runs there at once and reaches Ben's.
    m.annOn(m.ann).view()->rpc("captureMinion", {12, m.annId()});
    EXPECT_EQ(m.ann.statics().minionMasters[12], m.annId());
    EXPECT_EQ(masterOn(m.ann, 12), botId);  // the minion reacts at its next frame
    for (int frame = 0; frame < 60 && !allFollowTheRegistry(m, 12, m.annId()); ++frame) {
        m.lab.frame();
        // After every frame each device's minion has the master its registry names.
        for (GameDevice* d : {&m.ann, &m.ben})
            EXPECT_EQ(masterOn(*d, 12), d->statics().minionMasters[12]) << d->device.name();
    }
    EXPECT_TRUE(allFollowTheRegistry(m, 12, m.annId()));
    // Other devices' copies count what the owner streams.
    m.lab.frames(10);
    for (GameDevice* d : {&m.ann, &m.ben})
        EXPECT_EQ(m.annOn(*d).minionCount, 1) << d->device.name();
}

TEST(MinionDevices, TheTrainKillsAMinionOnlyFromTheDeviceThatOwnsItsMaster) {
    DuoMatch m;
    ASSERT_TRUE(m.started);
    holdBotsStill(m.ann);
    m.ann.statics().minionMasters[14] = m.annId();
    ASSERT_TRUE(m.lab.runUntil([&] { return allFollowTheRegistry(m, 14, m.annId()); }, 60));
    auto train = [](GameDevice& d) -> physics::Collider& {
        engine::GameObject& o = d.device.createObject("TrainCar");
        o.setTag("Train");
        return o.addComponent<physics::BoxCollider>();
    };
    physics::Collider& benTrain = train(m.ben);
    minionOn(m.ben, 14)->onTriggerEnter(benTrain);  // Ann's minion, on Ben's device
    m.lab.frames(30);
    EXPECT_EQ(m.ann.statics().minionMasters[14], m.annId());
    ASSERT_NE(minionOn(m.ben, 14), nullptr);
    // An unowned minion on the train's way is not touched either.
    minionOn(m.ann, 15)->onTriggerEnter(train(m.ann));
    m.lab.frames(2);
    EXPECT_EQ(m.ann.statics().minionMasters[15], 0);

    minionOn(m.ann, 14)->onTriggerEnter(train(m.ann));
    ASSERT_TRUE(m.lab.runUntil(
        [&] { return minionOn(m.ann, 14) == nullptr && minionOn(m.ben, 14) == nullptr; }, 60));
    EXPECT_EQ(m.annOn(m.ann).minionCount, 0);
    EXPECT_EQ(m.annOn(m.ben).minionCount, 0);
}

TEST(MinionDevices, ABlowDamagesOnlyWhereTheStrikersMasterIsOwned) {
    DuoMatch m;
    ASSERT_TRUE(m.started);
    holdBotsStill(m.ann);
    m.ann.statics().minionMasters[16] = m.annId();
    m.ann.statics().minionMasters[17] = m.benId();
    ASSERT_TRUE(m.lab.runUntil(
        [&] {
            return allFollowTheRegistry(m, 16, m.annId()) && allFollowTheRegistry(m, 17, m.benId());
        },
        60));
    for (GameDevice* d : {&m.ann, &m.ben}) m.annOn(*d).setMinionTargetRPC(16, 17);
    minionOn(m.ben, 16)->hitMinionM();  // Ben's device does not own Ann
    EXPECT_EQ(minionOn(m.ben, 17)->hp, 3);
    EXPECT_TRUE(minionOn(m.ben, 16)->hitEffect->activeSelf());  // the effect shows everywhere
    for (int blow = 0; blow < 3; ++blow) minionOn(m.ann, 16)->hitMinionM();
    ASSERT_TRUE(m.lab.runUntil([&] { return allFollowTheRegistry(m, 17, m.annId()); }, 60));
    m.lab.frames(10);
    for (GameDevice* d : {&m.ann, &m.ben}) {
        EXPECT_EQ(m.annOn(*d).minionCount, 2) << d->device.name();
        EXPECT_EQ(m.benOn(*d).minionCount, 0) << d->device.name();
    }
}

// The id of the unowned first-wave minion nearest `here` on a device, or -1.
int nearestFreeMinion(GameDevice& d, const glm::vec3& here) {
    int best = -1;
    float bestDistance = 0.0f;
    for (int id = 0; id < minion_ids::kFirstWave; ++id) {
        MinionScript* minion = minionOn(d, id);
        if (!minion || masterOn(d, id) != 0) continue;
        const float distance = glm::distance(minion->transform().position(), here);
        if (best < 0 || distance < bestDistance) {
            best = id;
            bestDistance = distance;
        }
    }
    return best;
}

TEST(MinionDevices, ABotsMinionFollowsItOnTheMasterAndOnTheOtherDevice) {
    DuoMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& bot = *botsOf(m.ann).front();
    const int botId = bot.viewId();
    // The free minion nearest the bot joins it, so that it has caught up before the other bots,
    // who hunt minions, come near it.
    const int id = nearestFreeMinion(m.ann, bot.transform().position());
    ASSERT_GE(id, 0);
    m.ann.statics().minionMasters[static_cast<std::size_t>(id)] = botId;
    ASSERT_TRUE(m.lab.runUntil([&] { return allFollowTheRegistry(m, id, botId); }, 60));
    const glm::vec3 start = bot.transform().position();
    // The bot walks its patrol (it may come back near where it started).
    float farthest = 0.0f;
    for (int frame = 0; frame < 60 * 8 && farthest <= 3.0f; ++frame) {
        m.lab.frame();
        farthest = std::max(farthest, glm::distance(bot.transform().position(), start));
    }
    ASSERT_GT(farthest, 3.0f);
    m.lab.frames(60);
    for (GameDevice* d : {&m.ann, &m.ben}) {
        MinionScript* minion = minionOn(*d, id);
        ASSERT_NE(minion, nullptr);
        ASSERT_EQ(masterOn(*d, id), botId) << d->device.name();
        const glm::vec3 botHere = copyOn(*d, botId)->transform().position();
        EXPECT_LT(glm::distance(minion->transform().position(), botHere), 5.0f) << d->device.name();
    }
}

// Ten seconds of play with every rule at work; then both devices tell the same minions with
// the same masters.
TEST(MinionDevices, TwoDevicesEndWithTheSameMinionsAndMasters) {
    DuoMatch m;
    ASSERT_TRUE(m.started);
    m.lab.frames(60 * 10);
    auto same = [&] {
        const MatchRecord a = liveRecord(m.ann.device);
        const MatchRecord b = liveRecord(m.ben.device);
        if (a.minions.size() != b.minions.size()) return false;
        for (std::size_t k = 0; k < a.minions.size(); ++k)
            if (a.minions[k].id != b.minions[k].id || a.minions[k].master != b.minions[k].master)
                return false;
        return true;
    };
    ASSERT_TRUE(m.lab.runUntil(same, 120));
    int owned = 0;
    for (const auto& minion : liveRecord(m.ben.device).minions) owned += minion.master != 0;
    EXPECT_GE(liveRecord(m.ben.device).minions.size(), 83u);
    EXPECT_GT(owned, 0);
}

}  // namespace
}  // namespace game_testing
