// The room service over real UDP sockets on loopback: the same behaviours as through the
// in-memory network, end to end through ENet.
#include <gtest/gtest.h>

#include "net/message.hpp"
#include "socket_lab.hpp"

namespace net::testing {
namespace {

using std::chrono::milliseconds;

TEST(Loopback, JoinRandomCreateFullAndClosedRooms) {
    SocketLab lab;
    Device& a = lab.connected("a");
    ASSERT_TRUE(a.client.isInLobby());
    // No room exists yet, so the random join has nothing to find.
    a.client.joinRandomRoom();
    ASSERT_TRUE(lab.runUntil([&] { return a.events.saw("join random failed"); }));

    Device& b = lab.connected("b");
    Device& c = lab.connected("c");
    // The room has two seats and a and b take both, so c's random join below finds no free one.
    lab.gather(a, {&b}, 2);
    ASSERT_TRUE(b.client.isInRoom());
    EXPECT_EQ(b.client.room()->name, a.client.room()->name);
    EXPECT_EQ(b.client.players().front().nickname, "a");

    c.client.joinRandomRoom();  // full
    ASSERT_TRUE(lab.runUntil([&] { return c.events.saw("join random failed"); }));

    c.client.createRoom("c's", RoomOptions{4});
    ASSERT_TRUE(lab.runUntil([&] { return c.client.isInRoom(); }));
    ASSERT_EQ(c.client.setRoomOpen(false), Status::Ok);
    // Gives the closing time to reach the server before d tries to join; otherwise d could still
    // find the room open.
    lab.run(milliseconds(30));
    Device& d = lab.connected("d");
    d.client.joinRandomRoom();  // one full, one closed
    ASSERT_TRUE(lab.runUntil([&] { return d.events.saw("join random failed"); }));
    // A full room and a closed one give the same code as no room at all.
    EXPECT_EQ(d.events.lastFailureCode, static_cast<std::int16_t>(msg::Failure::NoMatchFound));
}

TEST(Loopback, AFullServerSaysSo) {
    ServerConfig config;
    config.limits.maxClients = 2;
    SocketLab lab(config);
    lab.connected("a");
    lab.connected("b");
    // Uses add(), since c never reaches the lobby and connected() would wait out its whole limit.
    Device& c = lab.add("c");
    EXPECT_TRUE(lab.runUntil([&] { return c.events.saw("disconnected ServerFull"); }));
}

TEST(Loopback, TheMasterPassesOnAndALateJoinerGetsTheCachedSpawns) {
    SocketLab lab;
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    lab.gather(a, {&b});
    // The bot belongs to the room and the fighter to a. That difference decides below which of
    // them outlives a's leaving.
    auto bot = a.client.spawn({.templateName = "Bot", .roomObject = true});
    auto fighter = a.client.spawn({.templateName = "Fighter", .position = glm::vec3(4, 0, 2)});
    ASSERT_TRUE(bot.ok() && fighter.ok());
    ASSERT_TRUE(lab.runUntil([&] { return b.bridge.objects.size() == 2; }));

    Device& late = lab.connected("late");
    // Both spawns happened before this join, so the late client can only know them from what the
    // server kept, the fighter's position included.
    late.client.joinRandomRoom();
    ASSERT_TRUE(lab.runUntil([&] { return late.bridge.objects.size() == 2; }));
    EXPECT_EQ(late.bridge.objects.at(fighter->root()).position, glm::vec3(4, 0, 2));

    a.client.leaveRoom();
    // a was player 1. The role goes to player 2, which is b, and not to the later joiner, and both
    // remaining clients must hear of it.
    ASSERT_TRUE(lab.runUntil(
        [&] { return b.events.saw("master is 2") && late.events.saw("master is 2"); }));
    EXPECT_TRUE(b.client.isMasterClient());
    for (Device* d : {&b, &late}) {
        EXPECT_TRUE(d->bridge.objects.contains(bot->root())) << "the room object stays";
        EXPECT_FALSE(d->bridge.objects.contains(fighter->root())) << "the leaver's own goes";
        // The room object changes hands with the role: its owner is now the new master, player 2.
        EXPECT_EQ(d->client.ownerOf(bot->root()), 2);
    }
}

TEST(Loopback, AVanishedClientTimesOutAndTheMasterPassesOn) {
    // Two waits follow each other here. ENet gives up on the silent client after some 200 to 400
    // ms, which passes the master role on, and the seat is then held for the 500 ms rejoin window
    // before the player counts as gone.
    EnetLimits quick;
    quick.timeoutMinimumMs = 200;
    quick.timeoutMaximumMs = 400;
    ServerConfig shortWait;
    shortWait.limits.rejoinWindow = milliseconds(500);
    SocketLab lab(shortWait, quick);
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    lab.gather(a, {&b});
    // A frozen device is no longer serviced, so it sends no goodbye either, and the server can
    // notice its absence only by the timeout.
    lab.frozen.push_back(&a);
    ASSERT_TRUE(lab.runUntil([&] { return b.events.saw("master is 2"); }, milliseconds(5000)));
    EXPECT_TRUE(lab.serverLog.contains("timeout"));
    // Its seat waits for a rejoin, then it leaves.
    EXPECT_TRUE(lab.runUntil([&] { return b.events.saw("player left 1"); }, milliseconds(2000)));
}

TEST(Loopback, RpcsArriveInOrderAndRunAtOnceOnTheSender) {
    SocketLab lab;
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    Device& c = lab.connected("c");
    lab.gather(a, {&b, &c});
    auto fighter = a.client.spawn({.templateName = "Fighter"});
    ASSERT_TRUE(fighter.ok());
    ASSERT_TRUE(lab.runUntil([&] { return c.bridge.objects.size() == 1; }));

    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i) {
        // The arguments differ on each call, for example 3 and 21 when i is 3, so a lost, repeated
        // or swapped call shows up in the comparison below.
        ASSERT_EQ(a.client.rpc(fighter->root(), "hit", {std::int32_t{i}, std::int32_t{i * 7}}),
                  Status::Ok);
        // Checked before any step, so the sender's own run must have happened inside rpc() and not
        // on a round trip through the server.
        ASSERT_EQ(a.bridge.rpcs.size(), static_cast<std::size_t>(i + 1));
        expected.push_back(a.bridge.rpcs.back());
        // Steps on 8 of the 200 calls (0, 25, up to 175), so the calls leave in bursts while
        // earlier ones are still under way.
        if (i % 25 == 0) lab.step();
    }
    ASSERT_TRUE(
        lab.runUntil([&] { return b.bridge.rpcs.size() == 200 && c.bridge.rpcs.size() == 200; }));
    EXPECT_EQ(b.bridge.rpcs, expected);
    EXPECT_EQ(c.bridge.rpcs, expected);
}

TEST(Loopback, StreamsReachTheOthersAndForeignViewsAreNotStreamed) {
    SocketLab lab;
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    lab.gather(a, {&b});
    // At 50 records a second, the ten awaited below take about 200 ms, well inside the wait's
    // limit.
    a.client.setSerialisationRate(50);
    auto fighter = a.client.spawn({.templateName = "Fighter"});
    ASSERT_TRUE(fighter.ok());
    a.bridge.counters[fighter->root()] = 0;
    // b would stream a's view too, if ownership were not respected.
    ASSERT_TRUE(lab.runUntil([&] { return b.bridge.objects.contains(fighter->root()); }));
    // b's counter starts far above a's, so a record written by b would stand out by its value.
    b.bridge.counters[fighter->root()] = 1000;

    ASSERT_TRUE(lab.runUntil([&] { return b.bridge.received[fighter->root()].size() >= 10; }));
    const std::vector<int>& got = b.bridge.received[fighter->root()];
    // Rising values show that no older record was delivered after a newer one. Gaps would pass, so
    // this does not require each record to arrive.
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    EXPECT_LT(got.back(), 1000);
    // a gets neither its own records back nor any from b.
    EXPECT_TRUE(a.bridge.received.empty());
    EXPECT_EQ(b.bridge.counters[fighter->root()], 1000) << "b never wrote a record for a's view";
}

TEST(Loopback, DestroyAllIsRefusedForAMemberAndDoneForTheMaster) {
    SocketLab lab;
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    lab.gather(a, {&b});
    ASSERT_TRUE(a.client.spawn({.templateName = "Fighter"}).ok());
    ASSERT_TRUE(b.client.spawn({.templateName = "Fighter"}).ok());
    ASSERT_TRUE(
        lab.runUntil([&] { return a.bridge.objects.size() == 2 && b.bridge.objects.size() == 2; }));

    // The refusal comes from b's own client, at once and with a log line. The 50 ms that follow
    // would let a request that was sent all the same reach a and empty its objects.
    EXPECT_EQ(b.client.destroyAll(), Status::NotMasterClient);
    EXPECT_TRUE(b.log.contains("destroy all refused"));
    lab.run(milliseconds(50));
    EXPECT_EQ(a.bridge.objects.size(), 2U);

    ASSERT_EQ(a.client.destroyAll(), Status::Ok);
    // Both fighters must go from b's side, its own included, as the master's call is not limited
    // to what the master owns.
    EXPECT_TRUE(lab.runUntil([&] { return b.bridge.objects.empty(); }));
}

TEST(Loopback, AnEmptyAddressStartsAnEmbeddedServer) {
    LogRecorder log("solo", withDebugLines());
    EnetConnector connector(log.logger);
    SteadyClock clock;
    Device solo("solo", clock, connector);
    ASSERT_EQ(solo.client.connect(ClientSettings{"", "brawl", "1.1"}), Status::Ok);
    EXPECT_NE(connector.embeddedPort(), 0);
    // There is no SocketLab here, so the test keeps its own deadline and services the one client
    // itself.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!solo.client.isInRoom() && std::chrono::steady_clock::now() < until) {
        solo.client.service();
        // The room can be asked for only from the lobby, so this waits for the connection to get
        // there. As the only member, solo must then be the master.
        if (solo.client.isInLobby()) solo.client.createRoom("");
        std::this_thread::sleep_for(milliseconds(1));
    }
    EXPECT_TRUE(solo.client.isInRoom());
    EXPECT_TRUE(solo.client.isMasterClient());
}

}  // namespace
}  // namespace net::testing
