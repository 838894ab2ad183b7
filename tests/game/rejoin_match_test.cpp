#include <gtest/gtest.h>

#include "match_lab.hpp"

namespace {

using game_testing::GameDevice;
using game_testing::holdBotsStill;
using game_testing::MatchLab;
using std::chrono::seconds;

constexpr int kFps = 60;

// Links time out after two seconds; a seat waits 20 s for its device.
struct RejoinMatch : ::testing::Test {
    MatchLab lab{net::MemoryNetworkOptions{1, seconds(2)}};
    GameDevice& first = lab.add("First", 2);
    GameDevice& second = lab.add("Second", 2);

    void SetUp() override {
        ASSERT_TRUE(lab.startTwoHumans(first, second));
        // Bots that walk would end the humans' match before the cut does.
        holdBotsStill(first);
        lab.frames(kFps);
    }

    void cut(GameDevice& d, int frames) {
        lab.network.cut(d.client().nickname(), true);
        lab.frames(frames);
        lab.network.cut(d.client().nickname(), false);
    }

    static PlayerManager* copyOf(GameDevice& d, int viewId) {
        for (PlayerManager* f : d.fighters())
            if (f->viewId() == viewId) return f;
        return nullptr;
    }
};

// The master's cut hands the bots to the other device meanwhile; the other's cut does not:
// either way the fighter is back with its view id and the match goes on.
TEST_F(RejoinMatch, ADeviceCutOffForFiveSecondsGetsItsFighterBackAndPlaysOn) {
    for (GameDevice* cutOff : {&second, &first}) {
        SCOPED_TRACE(cutOff->client().nickname());
        GameDevice& other = cutOff == &first ? second : first;
        const int ownView = cutOff->ownHuman()->viewId();
        cut(*cutOff, 5 * kFps);
        EXPECT_TRUE(cutOff->client().isReconnecting());
        EXPECT_NE(cutOff->device.find("Reconnecting"), nullptr) << "the banner over the match";
        ASSERT_TRUE(lab.runUntil([&] { return !cutOff->client().isReconnecting(); }, 3 * kFps));
        lab.frames(kFps);
        EXPECT_EQ(cutOff->device.find("Reconnecting"), nullptr);
        EXPECT_TRUE(cutOff->log.contains("Reconnecting…"));
        EXPECT_TRUE(
            cutOff->log.contains("Back in the match with fighter " + std::to_string(ownView)));

        EXPECT_TRUE(cutOff->client().isInRoom());
        EXPECT_TRUE(cutOff->log.contains("rejoined room"));
        ASSERT_NE(cutOff->ownHuman(), nullptr);
        EXPECT_EQ(cutOff->ownHuman()->viewId(), ownView);
        EXPECT_EQ(cutOff->fighters().size(), 7U);
        EXPECT_EQ(other.fighters().size(), 7U);
        EXPECT_EQ(cutOff->client().masterActor(), other.client().masterActor());

        // It plays on: what its fighter streams reaches the other device again.
        cutOff->ownHuman()->Health = 7.5f;
        ASSERT_TRUE(lab.runUntil(
            [&] {
                PlayerManager* copy = copyOf(other, ownView);
                return copy != nullptr && copy->Health == 7.5f;
            },
            kFps));
    }
    EXPECT_TRUE(lab.serverLog.contains("came back to room"));
    EXPECT_FALSE(lab.serverLog.contains("did not come back"));
}

TEST_F(RejoinMatch, ADeviceCutOffForThirtySecondsIsGoneByTheLeavingRules) {
    const int secondView = second.ownHuman()->viewId();
    cut(second, 30 * kFps);
    lab.frames(kFps);
    EXPECT_TRUE(lab.serverLog.contains("'Second' did not come back"));
    EXPECT_TRUE(first.log.contains("OnPlayerLeftRoom() Second"));
    // Its human fighter is gone on the other device, the bots stay.
    EXPECT_EQ(copyOf(first, secondView), nullptr);
    EXPECT_EQ(first.fighters().size(), 6U);
    EXPECT_EQ(first.bots(), 5);
    EXPECT_TRUE(first.client().isInRoom());
    // The device that was cut off hears the room is lost, as it would have at once.
    EXPECT_FALSE(second.client().isInRoom());
    EXPECT_FALSE(second.client().isReconnecting());
    EXPECT_TRUE(second.log.contains("could not take the seat"));
}

}  // namespace
