#include <climits>

#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>

#include "match/match_record.hpp"
#include "match/settings_keys.hpp"
#include "match_lab.hpp"
#include "net/untrusted_text.hpp"

namespace {

using game_testing::GameDevice;
using game_testing::MatchLab;

struct StoredArenaIndex {
    int stored;
    const char* scene;
    int next;
};

// The stored count picks the scene by its remainder and is counted on by one; whatever number
// the store holds, the scene is in range and the +1 does not overflow.
TEST(ArenaRotation, TheStoredIndexPicksTheSceneByItsRemainderAndCountsOn) {
    for (const StoredArenaIndex c :
         {StoredArenaIndex{13, "Arena-6", 14}, StoredArenaIndex{0, "Arena-0", 1},
          StoredArenaIndex{INT_MAX, "Arena-1", 2},
          StoredArenaIndex{INT_MIN, "Arena-5", INT_MIN + 1}, StoredArenaIndex{-1, "Arena-6", 0}}) {
        SCOPED_TRACE(c.stored);
        MatchLab lab;
        GameDevice& solo = lab.add("Sam", 1, "arena");
        prefs(solo.device).setInt(settings_keys::kArenaIndex, c.stored);
        lab.boot(solo);
        ASSERT_TRUE(lab.runUntil([&] { return solo.match() != nullptr; }));
        EXPECT_EQ(solo.device.scenes().activeSceneName(), c.scene);
        EXPECT_EQ(prefs(solo.device).getInt(settings_keys::kArenaIndex), c.next);
    }
}

// A stored nickname that is not clean UTF-8 is mended before it travels or is reported, so the
// JSON report of the match can be written.
TEST(UntrustedNames, AStoredNicknameThatIsNotCleanReachesTheReportMended) {
    MatchLab lab;
    GameDevice& solo = lab.add("Sam");
    prefs(solo.device).setString(settings_keys::kPlayerName, "Ann\xFF\x1B[2J");
    lab.boot(solo);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));
    lab.frames(10);
    ASSERT_NE(solo.ownHuman(), nullptr);
    EXPECT_EQ(net::textFault(solo.ownHuman()->Nickname), "");
    EXPECT_EQ(solo.ownHuman()->Nickname.rfind("Ann", 0), 0U);
    EXPECT_NO_THROW((void)toJson(reportedRecord(solo.device)).dump());
}

// A room member that joins and then never spawns a fighter (a stuck or hostile client).
struct SilentMember {
    std::shared_ptr<spdlog::logger> log =
        std::make_shared<spdlog::logger>("ghost", std::make_shared<spdlog::sinks::null_sink_mt>());
    net::Client client;

    explicit SilentMember(MatchLab& lab) : client({log, &lab.clock, lab.connector.get()}) {
        client.setNickname("Ghost");
        client.connect({"", "brawl", "1.1"});
    }
};

TEST(MatchStart, AMemberWhoseFighterNeverComesHoldsClassicForTenSecondsAtMost) {
    MatchLab lab;
    GameDevice& ann = lab.add("Ann", 2);
    SilentMember ghost(lab);
    lab.boot(ann);
    const auto frame = [&] {
        lab.frame();
        ghost.client.service();
    };
    const auto runUntil = [&](const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) frame();
        return done();
    };
    ASSERT_TRUE(
        runUntil([&] { return ann.client().isInRoom() && ghost.client.isInLobby(); }, 60 * 10));
    ghost.client.joinRandomRoom();
    ASSERT_TRUE(
        runUntil([&] { return ann.match() != nullptr && ann.match()->instantiated; }, 60 * 20));

    const int waitFrames = static_cast<int>(GameManager::kSpawnWaitSeconds * 60);
    for (int i = 0; i < waitFrames - 60; ++i) frame();
    EXPECT_FALSE(ann.match()->minionsInstantiated) << "play started before the wait was over";
    ASSERT_TRUE(runUntil([&] { return ann.match()->minionsInstantiated; }, 120));
    EXPECT_TRUE(ann.log.contains("play starts with 1 of 2 human fighters"));
    EXPECT_EQ(ann.fighters().size(), 6U) << "the silent member's seat stays empty";
}

}  // namespace
