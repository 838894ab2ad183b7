/*
 * Checks that the server, and behind it the receiving clients, hold their rules against a peer
 * that ignores them. A RogueClient sends hand-made messages or raw bytes over the lab's network,
 * so the checks in the ordinary client are never reached. The fixture puts it in a room with two
 * ordinary members; a test then sends the bad traffic, advances the lab, reads the log lines and
 * ends by proving that the members can still talk. The last test uses no fixture and covers a peer
 * that never introduces itself.
 */
#include <gtest/gtest.h>

#include "rogue_client.hpp"
#include "room_lab.hpp"

namespace net::testing {
namespace {

using std::chrono::milliseconds;

// Two honest members, a and b, and a rogue that joins their room by hand.
class ServerGuard : public ::testing::Test {
  protected:
    explicit ServerGuard(ServerConfig config = {}) : lab(config) {}

    // The order fixes the actor numbers that the log checks rely on: a is 1 and master, b is 2 and
    // the rogue 3.
    void SetUp() override {
        a = &lab.connected("a");
        b = &lab.connected("b");
        lab.gather(*a, {b});
        fighter = a->client.spawn({.templateName = "Fighter"})->root();
        a->bridge.counters[fighter] = 0;
        rogue = std::make_unique<RogueClient>(lab.network.connect("server"));
        // The lab calls its pollers as it advances, so the rogue's messages are handled in the
        // same run as everyone else's.
        lab.pollers.push_back([this] { rogue->poll(); });
        ASSERT_TRUE(lab.runUntil([&] { return rogue->up; }));
        // The game and version must match those of the members, or the random join would not find
        // their room.
        rogue->send(msg::Hello{msg::kProtocolVersion, "brawl", "1.1", "rogue"});
        rogue->send(msg::JoinRandom{});
        ASSERT_TRUE(lab.runUntil([&] { return rogue->last<msg::RoomJoined>() != nullptr; }));
        lab.run(milliseconds(100));
    }

    // The honest members still talk to each other.
    void expectRoomStillWorks() {
        // Counted from the present number, since the bad traffic may itself have delivered calls
        // to b.
        const std::size_t before = b->bridge.rpcs.size();
        ASSERT_EQ(a->client.rpc(fighter, "say", {std::string("still here")}), Status::Ok);
        ASSERT_TRUE(lab.runUntil([&] { return b->bridge.rpcs.size() == before + 1; }));
        EXPECT_EQ(b->bridge.rpcs.back(), std::to_string(fighter) + ":say:still here");
    }

    RoomLab lab;
    Device* a = nullptr;
    Device* b = nullptr;
    ViewId fighter = kNoView;
    // Declared after the lab and so destroyed before it, while the network its link came from
    // still exists.
    std::unique_ptr<RogueClient> rogue;
};

TEST_F(ServerGuard, OnlyTheOwnerMayStreamAView) {
    // The genuine records count up from 0, so a forged -100 cannot be mistaken for one. Some must
    // have arrived first, or the loop below would have nothing to check.
    const std::size_t honest = b->bridge.received[fighter].size();
    ASSERT_GT(honest, 0U);
    for (int i = 0; i < 5; ++i) {
        rogue->send(msg::Stream{fighter, std::nullopt, {std::int32_t{-100}}}, Channel::Unreliable);
        lab.run(milliseconds(20));
    }
    EXPECT_TRUE(lab.serverLog.contains("its owner is 1"));
    for (const int counter : b->bridge.received[fighter])
        EXPECT_GE(counter, 0) << "the forged record got through";
    expectRoomStillWorks();
}

TEST_F(ServerGuard, OnlyTheMasterMayCloseTheRoomOrDestroyAll) {
    // An ordinary client refuses this in its own call; sent raw, it reaches the server's own
    // check.
    rogue->send(msg::DestroyAll{});
    rogue->send(msg::RoomFlags{false, false});
    rogue->send(msg::LoadScene{"Arena-0"});
    lab.run(milliseconds(100));
    EXPECT_TRUE(lab.serverLog.contains("destroy all refused: actor 3 is not the master client"));
    EXPECT_TRUE(lab.serverLog.contains("room flags refused"));
    EXPECT_EQ(b->bridge.objects.size(), 1U);
    EXPECT_TRUE(b->client.room()->open);
    expectRoomStillWorks();
}

TEST_F(ServerGuard, ForgedSpawnsDestroysAndUnknownViewsAreDropped) {
    rogue->send(
        msg::Spawn{0, "Fighter", {}, glm::quat(1, 0, 0, 0), {1005}, false, {}});  // a's id range
    // 3001 is in the rogue's own range, so the repeated id is the only thing wrong with this
    // spawn.
    rogue->send(msg::Spawn{0, "Fighter", {}, glm::quat(1, 0, 0, 0), {3001, 3001}, false, {}});
    rogue->send(msg::Destroy{fighter});
    rogue->send(msg::Rpc{0, 4242, "hit", {}});
    rogue->send(msg::Spawn{0, "Bot", {}, glm::quat(1, 0, 0, 0), {3002}, true, {}});  // not master
    lab.run(milliseconds(100));
    EXPECT_TRUE(lab.serverLog.contains("room object spawn refused: actor 3"));
    EXPECT_TRUE(lab.serverLog.contains("spawn with view 1005 of another actor"));
    EXPECT_TRUE(lab.serverLog.contains("a view id in use"));
    EXPECT_TRUE(lab.serverLog.contains("neither made it nor is master"));
    EXPECT_TRUE(lab.serverLog.contains("unknown view 4242"));
    // Still just a's fighter: no forged spawn reached b, and the forged destroy did not remove it.
    EXPECT_EQ(b->bridge.objects.size(), 1U);
    expectRoomStillWorks();
}

TEST_F(ServerGuard, ArgumentsOfTheWrongTypeAreDroppedByTheReceivers) {
    // The server passes these calls on without knowing the signatures; each receiver compares them
    // with its own registrations, so the complaints are in b's log.
    rogue->send(msg::Rpc{0, fighter, "hit", {1.5F, std::string("x")}});
    rogue->send(msg::Rpc{0, fighter, "selfDestruct", {}});
    lab.run(milliseconds(100));
    EXPECT_TRUE(b->log.contains("argument 1 is float, expected int"));
    EXPECT_TRUE(b->log.contains("'selfDestruct' on view 1001: not registered"));
    EXPECT_TRUE(b->bridge.rpcs.empty());
    expectRoomStillWorks();
}

TEST_F(ServerGuard, MalformedAndOversizedPacketsAreDroppedWithALogLine) {
    const std::vector<std::vector<std::uint8_t>> garbage = {
        {0xFF},                                           // unknown kind
        {kindOf<msg::Rpc>(), 0x02},                       // cut short
        {kindOf<msg::Stream>(), 0x02, 0x01},              // bad flags
        std::vector<std::uint8_t>(5000, 0x12),            // oversized
        {kindOf<msg::Hello>(), 0x01, 0x00, 0x00, 0x00}};  // a second hello
    // Sent as bytes, because no message type could be encoded into these.
    for (const auto& bytes : garbage) rogue->sendRaw(bytes);
    lab.run(milliseconds(100));
    EXPECT_TRUE(lab.serverLog.contains("malformed packet: bad tag"));
    EXPECT_TRUE(lab.serverLog.contains("dropped from peer")) << "lines after the first are counted";
    // All five count as dropped, though not each one gets its own log line.
    EXPECT_GE(lab.server.stats().dropped, 5U);
    expectRoomStillWorks();
}

TEST_F(ServerGuard, AFloodIsCutOffWhileOtherRoomsCarryOn) {
    Device& c = lab.connected("c");
    Device& d = lab.connected("d");
    lab.gather(c, {&d});
    const ViewId other = c.client.spawn({.templateName = "Fighter"})->root();
    lab.run(milliseconds(100));

    for (int burst = 0; burst < 20; ++burst) {
        for (int i = 0; i < 200; ++i)
            rogue->send(msg::Rpc{0, fighter, "say", {std::string(200, 'z')}});
        // One step follows each burst of 200 calls, so 20 bursts make 4,000 calls of over 200
        // bytes within 20 steps.
        lab.step();
    }
    lab.run(milliseconds(200));
    EXPECT_TRUE(lab.serverLog.contains("flood"));
    // Far fewer than the 4,000 sent reach a member.
    EXPECT_LT(b->bridge.rpcs.size(), 1000U);
    ASSERT_EQ(c.client.rpc(other, "say", {std::string("hello")}), Status::Ok);
    EXPECT_TRUE(lab.runUntil([&] { return !d.bridge.rpcs.empty(); }));
    expectRoomStillWorks();
}

TEST(ServerSession, APeerThatNeverSaysHelloIsLetGo) {
    RoomLab lab;
    RogueClient silent(lab.network.connect("server"));
    lab.pollers.push_back([&] { silent.poll(); });
    ASSERT_TRUE(lab.runUntil([&] { return silent.up; }));
    // A session exists from the moment the link is up, before any hello, so silent peers would
    // hold places if they were not let go.
    EXPECT_EQ(lab.server.stats().sessions, 1U);
    lab.run(std::chrono::seconds(6));
    EXPECT_TRUE(lab.serverLog.contains("said no hello"));
    EXPECT_FALSE(silent.up);
    EXPECT_EQ(lab.server.stats().sessions, 0U);
    // A client that does say hello stays.
    Device& a = lab.connected("a");
    // The same six seconds that ended the silent peer must not touch a client that has introduced
    // itself.
    lab.run(std::chrono::seconds(6));
    EXPECT_TRUE(a.client.isInLobby());
}

}  // namespace
}  // namespace net::testing
