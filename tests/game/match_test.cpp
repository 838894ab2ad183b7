// Whole matches on several devices in one process: the real scenes and templates, a room
// server and the in-memory network, stepped frame by frame.
#include <algorithm>

#include <gtest/gtest.h>

#include "match/input_keys.hpp"
#include "match/match_record.hpp"
#include "match_lab.hpp"

namespace game_testing {
namespace {

// Call this only once the device is in a match scene, because match() is used without a null
// check. An index with no pose makes at() throw, so a wrong seat number fails the test instead of
// reading past the list.
glm::vec3 seatPosition(GameDevice& d, int seat) {
    return d.match()->instaPoses.at(static_cast<std::size_t>(seat))->transform().position();
}

// The fighter standing on a seat's spawn point. Humans have not moved yet; bots start walking
// their patrol from their first frame, a few steps at most by now.
PlayerManager* onSeat(GameDevice& d, int seat) {
    for (auto* f : d.fighters()) {
        // The distance takes in height as well as the ground plane, so a fighter has to stand on
        // the pose itself and not merely above or below it.
        const float fromSeat = glm::distance(f->transform().position(), seatPosition(d, seat));
        // The first fighter within tolerance is returned. The answer is unique as long as seats
        // lie more than the bots' 0.5 apart.
        if (fromSeat < (f->isBot ? 0.5f : 0.01f)) return f;
    }
    // Null means the seat is empty or its fighter has walked off, so callers assert on the result
    // before they dereference it.
    return nullptr;
}

// One device asks for a one-player match, so the room starts with it alone and the bots make up
// the rest: 1 + 6 = 7.
TEST(MatchSeats, OneHumanGetsSeatZeroAndTheMasterSpawnsSixBots) {
    MatchLab lab;
    GameDevice& solo = lab.add("Sam");
    lab.boot(solo);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));
    EXPECT_EQ(solo.statics().userCount, 1);
    EXPECT_EQ(solo.bots(), 6);
    ASSERT_NE(onSeat(solo, 0), nullptr);
    EXPECT_FALSE(onSeat(solo, 0)->isBot);
    for (int seat = 1; seat < 7; ++seat) {
        ASSERT_NE(onSeat(solo, seat), nullptr) << seat;
        EXPECT_TRUE(onSeat(solo, seat)->isBot) << seat;
    }
    // Room indices on a device are 0..6, one each.
    std::vector<int> indices;
    // The indices are gathered and sorted because fighters() promises no seat order. Comparing the
    // whole list catches duplicates and gaps alike.
    for (auto* f : solo.fighters()) indices.push_back(f->roomIndex);
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // The name travelled from the setting that add() stored under kPlayerName, not from the
    // device's own name.
    EXPECT_EQ(solo.match()->playerName, "Sam");
}

// Each device asks for a four-player match, so all of them can share one room and three seats are
// left over: 4 + 3 = 7.
TEST(MatchSeats, FourHumansTakeSeatsByJoinOrderAndTheMasterFillsThreeWithBots) {
    MatchLab lab;
    const char* names[] = {"Ann", "Ben", "Cat", "Dan"};
    std::vector<GameDevice*> members;
    for (const char* n : names) members.push_back(&lab.add(n, 4));
    // Join one after the other so that the join order is the seat order.
    for (GameDevice* d : members) {
        lab.boot(*d);
        ASSERT_TRUE(lab.runUntil([&] { return d->client().isInRoom(); }));
    }
    // This waits for all four devices, so the loop below can read each one's own copy of the match
    // without running more frames.
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));
    for (std::size_t i = 0; i < members.size(); ++i) {
        GameDevice& d = *members[i];
        EXPECT_EQ(d.bots(), 3) << names[i];
        PlayerManager* own = d.ownHuman();
        ASSERT_NE(own, nullptr);
        // Comparing pointers shows that the device's own fighter is the object standing on seat i,
        // within the tight 0.01 allowed for a human.
        EXPECT_EQ(own, onSeat(d, static_cast<int>(i))) << names[i];
        EXPECT_EQ(own->Nickname, names[i]);
        for (int seat = 4; seat < 7; ++seat) {
            ASSERT_NE(onSeat(d, seat), nullptr);
            EXPECT_TRUE(onSeat(d, seat)->isBot);
            // Ownership is asked of each device's own client and compared with the first member to
            // join, so the devices must agree on who runs the bots.
            EXPECT_EQ(d.client().ownerOf(onSeat(d, seat)->viewId()),
                      members[0]->client().localActor());
        }
    }
}

// A solo match would begin without waiting, so the waiting state is set by hand once the match
// manager exists.
TEST(MatchWaiting, TheBackKeyQuitsWhileThePanelWaitsForPlayers) {
    MatchLab lab;
    GameDevice& a = lab.add("Ann");
    lab.boot(a);
    ASSERT_TRUE(lab.runUntil([&] { return a.match() != nullptr; }));
    // A seat that never fills: the panel stays and nothing is spawned.
    a.statics().userCount = 2;
    // With this flag cleared and two users expected, the manager is back to waiting for a player
    // who does not come.
    a.match()->instantiated = false;
    a.match()->waitCanvas->setActive(true);
    lab.frames(30);
    EXPECT_TRUE(a.match()->waitCanvas->activeSelf());
    // The key press takes effect in the next frame, which is why one frame runs before the quit
    // request is read.
    pressBackKey(a.device);
    lab.frame();
    EXPECT_TRUE(a.device.facts().quitRequested);
}

// The match scene is loaded directly instead of through boot(), so the device arrives there
// without having joined a room.
TEST(MatchWaiting, AMatchSceneWithoutAConnectionGoesBackToLoading) {
    MatchLab lab;
    GameDevice& a = lab.add("Ann");
    a.device.scenes().loadScene("Match-Room for 1");
    lab.frames(3);
    EXPECT_EQ(a.device.scenes().activeSceneName(), "Loading");
    EXPECT_TRUE(a.fighters().empty());
}

// The blank is added only to the other player's fighter. Each device still shows its own human
// under the plain name, so the two devices see different names for the same fighter.
TEST(MatchSeats, ASecondHumanWithTheSameNicknameIsShownWithALeadingBlank) {
    MatchLab lab;
    GameDevice& a = lab.add("Sam", 2);
    GameDevice& b = lab.add("Sam", 2);
    ASSERT_TRUE(lab.startTwoHumans(a, b));
    std::vector<std::string> namesOnA;
    for (auto* f : a.fighters())
        if (!f->isBot) namesOnA.push_back(f->Nickname);
    // A blank sorts before letters, so the changed name comes first whatever order the fighters
    // were found in.
    std::sort(namesOnA.begin(), namesOnA.end());
    EXPECT_EQ(namesOnA, (std::vector<std::string>{" Sam", "Sam"}));
    EXPECT_EQ(a.ownHuman()->Nickname, "Sam");
    EXPECT_EQ(b.ownHuman()->Nickname, "Sam");
}

TEST(MatchLeaving, BotsStayAndPassToTheNewMasterWhenTheirCreatorLeaves) {
    MatchLab lab;
    GameDevice& first = lab.add("Ann", 2);
    GameDevice& second = lab.add("Ben", 2);
    ASSERT_TRUE(lab.startTwoHumans(first, second));

    first.client().disconnect();
    // Only the leaver's own fighter goes: 7 - 1 = 6, which is Ben and the five bots.
    ASSERT_TRUE(lab.runUntil([&] { return second.fighters().size() == 6; }));
    lab.frames(10);
    EXPECT_TRUE(second.client().isMasterClient());
    EXPECT_EQ(second.bots(), 5);
    // Ben is the last member, so he must own the bots he inherited as well as his own fighter.
    for (auto* f : second.fighters()) EXPECT_TRUE(f->isMine()) << f->Nickname;
    EXPECT_EQ(second.ownHuman()->Nickname, "Ben");
}

TEST(MinionRegistry, TheMastersRegistryReachesEveryMemberAndOthersAreOverwritten) {
    MatchLab lab;
    GameDevice& master = lab.add("Ann", 2);
    GameDevice& other = lab.add("Ben", 2);
    ASSERT_TRUE(lab.startTwoHumans(master, other));

    master.statics().minionMasters[5] = 1001;
    // 282 is the highest minion id accepted; the RPC test further down has 283 refused. Setting a
    // low and a high entry shows that the copy covers the registry to its end.
    master.statics().minionMasters[282] = -1;
    other.statics().minionMasters[7] = 2001;  // not the master's: overwritten
    // The wait looks at entry 5 alone and the next two checks run no further frame, so all three
    // entries have to arrive together. The limit is 60 frames, one second.
    ASSERT_TRUE(lab.runUntil([&] { return other.statics().minionMasters[5] == 1001; }, 60));
    EXPECT_EQ(other.statics().minionMasters[282], -1);
    // Zero is the master's value for this entry, which this test leaves untouched.
    EXPECT_EQ(other.statics().minionMasters[7], 0);
}

// Ending the game sets the local record on the device that calls it, but the fighters stay on both
// devices because clearing the room is the master's right.
TEST(MatchEnd, ANonMasterCannotClearTheRoomAtTheEnd) {
    MatchLab lab;
    GameDevice& master = lab.add("Ann", 2);
    GameDevice& other = lab.add("Ben", 2);
    ASSERT_TRUE(lab.startTwoHumans(master, other));

    other.ownHuman()->endGame();
    lab.frames(5);
    EXPECT_TRUE(MatchRecord::of(other.device).ended);
    EXPECT_EQ(master.fighters().size(), 7U);
    EXPECT_EQ(other.fighters().size(), 7U);
    // The refused attempt leaves a line in the log of the device that made it.
    EXPECT_TRUE(other.log.contains("destroy"));
}

TEST(MatchEnd, ClassicEndsWhenTheClockRunsOutAndTheMasterClearsTheRoom) {
    MatchLab lab;
    GameDevice& solo = lab.add("Sam");
    lab.boot(solo);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));
    // The match has to play out in full, so the limit is 125 seconds of game time (7500 frames)
    // instead of the default 30.
    ASSERT_TRUE(lab.runUntil([&] { return MatchRecord::of(solo.device).ended; }, 60 * 125));

    const MatchRecord& record = MatchRecord::of(solo.device);
    EXPECT_EQ(record.clock, "GAME OVER");
    // The seats are read in the frame the match ended, and the fighters are checked two frames
    // later. The record keeps its own seat list for use after the fighters are gone.
    EXPECT_EQ(record.seats.size(), 7U);
    lab.frames(2);
    EXPECT_TRUE(solo.fighters().empty());
}

TEST(MatchTutorial, AFirstMatchPausesOnTheTutorialUntilItIsClosed) {
    MatchLab lab;
    GameDevice& solo = lab.add("Sam");
    // add() marks the tutorials as seen, so the mark is taken away again. This must happen before
    // boot(), while the match has not yet looked at it.
    prefs(solo.device).deleteKey(settings_keys::kFirstMatchTutorialShown);
    lab.boot(solo);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));
    lab.frames(30);
    EXPECT_EQ(solo.device.time().timeScale, 0.0f);
    EXPECT_TRUE(solo.match()->firstTutorial1->activeSelf());
    EXPECT_FALSE(solo.match()->tutorial->activeSelf());
    EXPECT_EQ(prefs(solo.device).getInt("NotFirstTime1"), 1);  // the key as players have it stored
    const std::string clock = solo.ownHuman()->clockText;
    lab.frames(30);
    // The lab still ticks the device during these 30 frames. The clock text stands still because
    // the time scale is zero, not because nothing runs.
    EXPECT_EQ(solo.ownHuman()->clockText, clock);

    solo.match()->closeTutorial2();  // either close restores time
    // Ninety frames are one and a half seconds, enough for a clock that counts whole seconds to
    // show a new value.
    lab.frames(90);
    EXPECT_EQ(solo.device.time().timeScale, 1.0f);
    EXPECT_FALSE(solo.match()->firstTutorial1->activeSelf());
    EXPECT_NE(solo.ownHuman()->clockText, clock);
}

TEST(MatchModes, ArenaPlayStartsInTheFirstFrameWithoutMinionsOrTrain) {
    MatchLab lab;
    GameDevice& solo = lab.add("Sam", 1, "arena");
    lab.boot(solo);
    ASSERT_TRUE(lab.runUntil([&] { return solo.match() != nullptr; }));
    lab.frame();
    // The flag says that play has started. It is set in this mode too, although no minion spawner
    // exists.
    EXPECT_TRUE(solo.match()->minionsInstantiated);
    // rfind from position 0 is a prefix test. The number after it depends on the stored arena
    // index.
    EXPECT_EQ(solo.device.scenes().activeSceneName().rfind("Arena-", 0), 0U);
    EXPECT_EQ(solo.device.find("MinionSpawner"), nullptr);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));
    EXPECT_EQ(solo.statics().baseHealth, 80);
    for (auto* f : solo.fighters()) EXPECT_EQ(f->Health, 80.0f);
}

TEST(MatchModes, BaseHealthIsSixUntilTheFirstFighterStarts) {
    MatchLab lab;
    GameDevice& solo = lab.add("Sam");
    EXPECT_EQ(solo.statics().baseHealth, 6);
    lab.boot(solo);
    ASSERT_TRUE(lab.runUntil([&] { return solo.match() != nullptr; }));
    // A running match manager is not enough to change the value; it moves to the mode's 10 once
    // the fighters have started.
    EXPECT_EQ(solo.statics().baseHealth, 6);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));
    EXPECT_EQ(solo.statics().baseHealth, 10);
}

TEST(FighterHealth, HealthIsCappedAtBaseHealthPlusMinions) {
    MatchLab lab;
    GameDevice& solo = lab.add("Sam", 1, "lastman");
    lab.boot(solo);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));
    PlayerManager* own = solo.ownHuman();
    own->minionCount = 3;
    own->Health = 50.0f;
    lab.frame();
    // The ceiling is the base of 10 plus three minions, 13, and the 50 written above is cut down
    // to it within one frame.
    EXPECT_EQ(own->maxHealth, 13.0f);
    EXPECT_EQ(own->Health, 13.0f);
    own->Health = 4.0f;
    lab.frame();
    // The cap works downwards only: health below the ceiling is left alone and not topped up.
    EXPECT_EQ(own->Health, 4.0f);
}

TEST(FighterRpcs, OutOfRangeMinionIdsAndGiftIndicesAreRefusedEverywhere) {
    MatchLab lab;
    GameDevice& a = lab.add("Ann", 2, "lastman");
    GameDevice& b = lab.add("Ben", 2, "lastman");
    ASSERT_TRUE(lab.startTwoHumans(a, b));
    auto* view = a.ownHuman()->view();
    ASSERT_NE(view, nullptr);
    // These are one below the range, one past the last id 282, and a value far outside.
    for (int bad : {-1, 283, 100000}) {
        view->rpc("captureMinion", {bad, a.ownHuman()->viewId()});
        view->rpc("setMinionTargetRPC", {bad, 0});
        view->rpc("openGift", {bad, 1});
    }
    // Ten frames let the calls cross the network, so both devices get to refuse them. The full
    // fighter count at the end shows that the match goes on.
    lab.frames(10);
    EXPECT_TRUE(a.log.contains("captureMinion"));
    EXPECT_TRUE(b.log.contains("captureMinion"));
    EXPECT_TRUE(b.log.contains("openGift"));
    EXPECT_EQ(b.fighters().size(), 7U);
}

}  // namespace
}  // namespace game_testing
