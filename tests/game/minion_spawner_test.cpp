// The minion spawner in a solo Classic match on the real data: the first wave, a second
// spawn, replacements, their ids and the budget.
#include <gtest/gtest.h>

#include "arena/minion_rules.hpp"
#include "arena/minion_script.hpp"
#include "arena/minion_spawner.hpp"
#include "fight_lab.hpp"

namespace game_testing {
namespace {

// Looks the spawner up by object name and dereferences without a check, so call it only once the
// match scene has loaded.
minionSpawner& spawnerOf(GameDevice& d) {
    return *d.device.find("MinionSpawner")->getComponent<minionSpawner>();
}

// Counts objects that have the tag and also carry a MinionScript; the tag alone is not enough.
int liveMinions(GameDevice& d) {
    int n = 0;
    for (auto* o : d.device.findGameObjectsWithTag("Minion"))
        n += o->getComponent<MinionScript>() ? 1 : 0;
    return n;
}

// Takes a child index under the shared points object, not a minion id. A replacement asked for 207
// is therefore checked against child 7, its place within the block.
glm::vec3 pointAt(GameDevice& d, int child) {
    return d.statics().minionTransforms->transform().child(child)->position();
}

// Leaves out y, so a minion's height above or below its point does not count.
float groundDistance(glm::vec3 a, glm::vec3 b) {
    return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

TEST(MinionSpawner, PlayStartsWithEightyThreeMinionsAndASecondSpawnAddsNone) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    minionSpawner& spawner = spawnerOf(m.device);
    // The counter holds the next replacement's id, not a total: 83 minions live under ids 0 to 82,
    // yet it reads 100.
    EXPECT_EQ(spawner.spawned, 100);
    EXPECT_EQ(liveMinions(m.device), 83);
    for (int id = 0; id < 83; ++id) {
        MinionScript* minion = m.device.statics().minions[static_cast<std::size_t>(id)].get();
        ASSERT_NE(minion, nullptr) << id;
        EXPECT_EQ(minion->minionID, id);
        // It stands by its own point, a few steps into the route of its block.
        EXPECT_LT(groundDistance(minion->transform().position(), pointAt(m.device, id)), 0.5f);
        const auto route = minion_rules::routeChildren(id);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(minion->roamTargets[k], pointAt(m.device, route[k])) << id;
    }
    EXPECT_FALSE(m.device.statics().minions[83]);
    // A repeated spawn must leave both the counter and the live count alone; the frame gives
    // anything it created time to appear.
    spawner.spawn();
    m.lab.frame();
    EXPECT_EQ(spawner.spawned, 100);
    EXPECT_EQ(liveMinions(m.device), 83);
}

TEST(MinionSpawner, AFirstCaptureBringsAReplacementTwentySecondsLater) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    // A moving bot could capture minions of its own and push the counter past the one replacement
    // expected here.
    holdBotsStill(m.device);
    // Slot 5 goes straight from unowned to the human, which is what makes this a first capture.
    m.device.statics().minionMasters[105 - 100] = m.human().viewId();
    // 1140 frames are 19 seconds, still short of the delay; the 62 that follow bring the total to
    // 1202, just past 20 seconds.
    m.lab.frames(60 * 19);
    EXPECT_EQ(spawnerOf(m.device).spawned, 100);
    m.lab.frames(60 * 1 + 2);
    EXPECT_EQ(spawnerOf(m.device).spawned, 101);
    MinionScript* replacement = m.device.statics().minions[100].get();
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->minionID, 100);
    EXPECT_EQ(replacement->state, MinionScript::kRoam);
    EXPECT_LT(groundDistance(replacement->transform().position(), pointAt(m.device, 5)), 0.3f);
    // Its route lies in the replacements' block.
    EXPECT_EQ(replacement->roamTargets[0], pointAt(m.device, 101));
}

TEST(MinionSpawner, TwoReplacementsOfOneFrameTakeConsecutiveIdsInTheOrderAsked) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    minionSpawner& spawner = spawnerOf(m.device);
    spawner.respawn(3, 0.5f);
    spawner.respawn(207, 0.5f);
    // Half a second is 30 frames, so 40 see both waits end. The bots may move here, as a capture's
    // own replacement would take twenty seconds.
    m.lab.frames(40);
    EXPECT_EQ(spawner.spawned, 102);
    MinionScript* first = m.device.statics().minions[100].get();
    MinionScript* second = m.device.statics().minions[101].get();
    ASSERT_TRUE(first && second);
    EXPECT_LT(groundDistance(first->transform().position(), pointAt(m.device, 3)), 0.3f);
    EXPECT_LT(groundDistance(second->transform().position(), pointAt(m.device, 7)), 0.3f);
}

TEST(MinionSpawner, TheLastReplacementTakes182AndLaterCapturesScheduleNothing) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    holdBotsStill(m.device);
    minionSpawner& spawner = spawnerOf(m.device);
    // Setting the counter by hand leaves exactly one id, 182. Both waits start while it is still
    // free, so the budget has to be checked again when a wait ends, or the second would take 183.
    spawner.spawned = 182;
    spawner.respawn(9, 0.5f);
    spawner.respawn(10, 0.5f);  // waits too, and finds the budget gone
    m.lab.frames(40);
    EXPECT_EQ(spawner.spawned, 183);
    ASSERT_TRUE(m.device.statics().minions[182]);
    EXPECT_EQ(m.device.statics().minions[182]->minionID, 182);
    const int before = liveMinions(m.device);
    m.device.statics().minionMasters[11] = m.human().viewId();  // a first capture
    // 1260 frames outlast the twenty-second delay, so a replacement that had been scheduled would
    // show up in both counts below.
    m.lab.frames(60 * 21);
    EXPECT_EQ(spawner.spawned, 183);
    EXPECT_EQ(liveMinions(m.device), before);
}

}  // namespace
}  // namespace game_testing
