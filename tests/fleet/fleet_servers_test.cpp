// Room servers of one fleet and their clients in one process, over UDP on loopback, sharing
// a redis-server of the test's own.
#include <gtest/gtest.h>

#include "fleet_lab.hpp"
#include "rogue_client.hpp"

namespace fleet::testing {
namespace {

using namespace std::chrono_literals;
using net::msg::JoinFailed;

// A hand-made client on `server`, in its lobby, to send joins no honest client would.
std::unique_ptr<net::testing::RogueClient> rogueIn(FleetLab& lab, FleetServer& server,
                                                   const std::string& nickname) {
    auto link = lab.connector.open(server.address);
    auto rogue = std::make_unique<net::testing::RogueClient>(std::move(*link));
    // This client is not among the lab's devices, so step does not service it. The condition has
    // to poll it, here and in each later wait.
    lab.runUntil([&] {
        rogue->poll();
        return rogue->up;
    });
    // The nickname given here is the one tokens are checked against, so a test must issue its
    // tokens for the same name.
    rogue->send(net::msg::Hello{net::msg::kProtocolVersion, "brawl", "1.1", nickname});
    lab.runUntil([&] {
        rogue->poll();
        return rogue->last<net::msg::Welcome>() != nullptr;
    });
    return rogue;
}

// Sends a join and returns the refusal. Null means that no refusal came, either because the client
// was admitted or because the wait ran out, so callers confirm an admission by the room's player
// count.
const JoinFailed* answerTo(FleetLab& lab, net::testing::RogueClient& rogue,
                           const net::msg::JoinWithToken& join) {
    // Drops earlier messages so that the answer to a previous join is not taken for the answer to
    // this one.
    rogue.received.clear();
    rogue.send(join);
    lab.runUntil([&] {
        rogue.poll();
        return rogue.last<JoinFailed>() != nullptr || rogue.last<net::msg::RoomJoined>();
    });
    return rogue.last<JoinFailed>();
}

TEST(FleetServers, JoinRandomOnOneServerLandsInTheOpenRoomOfTheOther) {
    FleetLab lab;
    FleetServer& east = lab.addServer("east");
    FleetServer& west = lab.addServer("west");
    Device& ann = lab.connected("ann", east);
    Device& bob = lab.connected("bob", west);
    Device& cy = lab.connected("cy", west);

    // Three seats: ann, bob and cy fill the room exactly, which leaves none for dee later on.
    ann.client.joinRandomOrCreateRoom({3});
    ASSERT_TRUE(lab.runUntil([&] { return ann.client.isInRoom(); }));
    bob.client.joinRandomOrCreateRoom({3});
    ASSERT_TRUE(lab.runUntil([&] { return bob.client.isInRoom(); }));
    cy.client.joinRandomRoom();
    // Waits for ann's count as well, because cy can know of the join before the news has reached
    // ann.
    ASSERT_TRUE(
        lab.runUntil([&] { return cy.client.isInRoom() && ann.client.playerCount() == 3; }));

    // bob and cy asked west and were sent east, where the room was; what they saw is a join.
    EXPECT_EQ(bob.client.room()->name, ann.client.room()->name);
    EXPECT_EQ(cy.client.room()->name, ann.client.room()->name);
    // The whole list is compared, so a second "master" or a disconnect seen while moving from west
    // to east would fail. The last entry is cy arriving.
    EXPECT_EQ(bob.events.events, (std::vector<std::string>{"master", "joined", "entered 3"}));
    EXPECT_TRUE(west.log.contains("'bob' sent to room '" + ann.client.room()->name + "' on " +
                                  east.address));

    // The room is full: the next one gets a room of its own, on the server it asked.
    Device& dee = lab.connected("dee", west);
    dee.client.joinRandomOrCreateRoom({3});
    ASSERT_TRUE(lab.runUntil([&] { return dee.client.isInRoom(); }));
    EXPECT_TRUE(dee.events.saw("created"));
    // The log line shows that west itself created the room and did not send dee elsewhere.
    EXPECT_TRUE(west.log.contains("room '" + dee.client.room()->name + "' created by 'dee'"));
    EXPECT_EQ(dee.client.playerCount(), 1u);
}

TEST(FleetServers, ASeatClaimedForAClientOnItsWayIsGivenToNoOneElse) {
    FleetLab lab;
    FleetServer& east = lab.addServer("east");
    Device& ann = lab.connected("ann", east);
    ann.client.joinRandomOrCreateRoom({2});
    ASSERT_TRUE(lab.runUntil([&] { return ann.client.isInRoom(); }));
    const std::string room = ann.client.room()->name;

    // Another server of the fleet took the room's last seat for a client not yet here.
    RedisDirectory west(quickDirectory(lab.redis.port()), east.log.logger);
    // With ann in one of the two seats, this claim takes the other. No client ever arrives for it,
    // so the room still counts one player and the claim alone makes it full.
    const auto claim = west.claim(kPool, "on-its-way", 5s);
    ASSERT_TRUE(claim && claim->room == room);

    Device& bob = lab.connected("bob", east);
    bob.client.joinRandomOrCreateRoom({2});
    ASSERT_TRUE(lab.runUntil([&] { return bob.client.isInRoom(); }));
    EXPECT_NE(bob.client.room()->name, room) << "east gave away a seat the fleet had claimed";
    EXPECT_EQ(ann.client.playerCount(), 1u);
}

TEST(FleetServers, AHiddenRoomIsNeverFoundByJoinRandomButIsSeatedByNameFromAnotherServer) {
    FleetLab lab;
    FleetServer& east = lab.addServer("east");
    FleetServer& west = lab.addServer("west");
    Device& ann = lab.connected("ann", east);
    // The final false is what hides the room; the other settings leave it joinable by name.
    ann.client.createRoom("", {4, true, false});
    ASSERT_TRUE(lab.runUntil([&] { return ann.client.isInRoom(); }));
    const std::string room = ann.client.room()->name;

    Device& bob = lab.connected("bob", west);
    bob.client.joinRandomOrCreateRoom({4});
    ASSERT_TRUE(lab.runUntil([&] { return bob.client.isInRoom(); }));
    // The hidden room still has three free seats, so bob being placed elsewhere is not for want of
    // space.
    EXPECT_NE(bob.client.room()->name, room);

    // West finds the room by its name (as a private room's code resolves to it) and gives
    // a seat there that east admits.
    std::string refusal;
    const auto seat = west.placement->claimNamedSeat(room, "cy", refusal);
    ASSERT_TRUE(seat) << refusal;
    EXPECT_EQ(seat->address, east.address);
    // Must use the nickname the seat was claimed for, since the token is tied to it and would
    // count as forged under another.
    auto cy = rogueIn(lab, east, "cy");
    EXPECT_EQ(answerTo(lab, *cy, {room, seat->token}), nullptr);
    // Confirms the admission, as a null answer could also mean that the wait ran out.
    ASSERT_TRUE(lab.runUntil([&] { return ann.client.playerCount() == 2; }));
    EXPECT_FALSE(west.placement->claimNamedSeat("room-nowhere", "cy", refusal));
    EXPECT_EQ(refusal, "no such room");
}

// A friend asked a server other than the one holding the private room: the code finds it
// across the fleet, and neither server writes the code in its log.
TEST(FleetServers, APrivateRoomIsJoinedByItsCodeFromAnotherServer) {
    FleetLab lab;
    FleetServer& east = lab.addServer("east");
    FleetServer& west = lab.addServer("west");
    Device& ann = lab.connected("ann", east);
    ann.client.createPrivateRoom(4);
    ASSERT_TRUE(lab.runUntil([&] { return ann.client.isInRoom(); }));
    const std::string code = ann.client.room()->code;
    ASSERT_EQ(code.size(), 6u);

    Device& bob = lab.connected("bob", west);
    bob.client.joinRoomByCode(code);
    ASSERT_TRUE(
        lab.runUntil([&] { return bob.client.isInRoom() && ann.client.playerCount() == 2; }));
    EXPECT_EQ(bob.client.room()->name, ann.client.room()->name);
    EXPECT_EQ(bob.client.room()->code, code);

    // A code no server holds is refused where it was typed; join-random never finds the room.
    Device& cy = lab.connected("cy", west);
    // Picks a code that is sure to differ from the real one, even if that happens to be AAAAAA.
    const std::string wrong = code == "AAAAAA" ? "BBBBBB" : "AAAAAA";
    cy.client.joinRoomByCode(wrong);
    ASSERT_TRUE(lab.runUntil([&] { return cy.events.saw("join room failed"); }));
    EXPECT_EQ(cy.events.lastFailureMessage, "No room with this code");
    // Two of the private room's four seats are free, so only its being private keeps cy out of it.
    cy.client.joinRandomOrCreateRoom({4});
    ASSERT_TRUE(lab.runUntil([&] { return cy.client.isInRoom(); }));
    EXPECT_NE(cy.client.room()->name, ann.client.room()->name);
    // The servers' logs are recorded with debug lines, so the check covers those too.
    for (FleetServer* server : {&east, &west}) EXPECT_FALSE(server->log.contains(code));
}

TEST(FleetServers, AForgedAnExpiredAndAReplayedTokenAreRefusedWithALineNamingWhich) {
    FleetLab lab;
    FleetServer& east = lab.addServer("east");
    Device& ann = lab.connected("ann", east);
    ann.client.createRoom("", {4});
    ASSERT_TRUE(lab.runUntil([&] { return ann.client.isInRoom(); }));
    const std::string room = ann.client.room()->name;

    FleetKey otherKey = kTestKey;
    // Changes a single bit of one byte, from 6 to 7, which is enough for the signature not to
    // match.
    otherKey[5] ^= 1;
    JoinTokens forger(otherKey);
    // The right key but a clock one minute slow: with a lifetime of 30 s, the token ran out about
    // 30 s before it is used.
    JoinTokens late(kTestKey, 30s,
                    [] { return std::chrono::system_clock::now() - std::chrono::minutes(1); });
    JoinTokens genuine(kTestKey);
    const std::string good = genuine.issue(room, "eve", JoinTokens::freshNonce());

    auto eve = rogueIn(lab, east, "eve");
    struct Case {
        std::string token;
        const char* refusal;
    };
    // A token issued for another nickname counts as forged, not as a fault of its own, because the
    // name is part of what is signed.
    const std::vector<Case> cases{
        {forger.issue(room, "eve", JoinTokens::freshNonce()), "forged token"},
        {late.issue(room, "eve", JoinTokens::freshNonce()), "expired token"},
        {genuine.issue(room, "mallory", JoinTokens::freshNonce()), "forged token"},
        {"not a token", "malformed token"},
    };
    for (const Case& c : cases) {
        const JoinFailed* failed = answerTo(lab, *eve, {room, c.token});
        ASSERT_NE(failed, nullptr) << c.refusal;
        EXPECT_EQ(failed->message, c.refusal);
        EXPECT_TRUE(east.log.contains("'eve' refused a seat in room '" + room + "': " + c.refusal));
    }
    // The refusals before this neither closed eve's connection nor used up her valid token.
    EXPECT_EQ(answerTo(lab, *eve, {room, good}), nullptr) << "the genuine token admits";
    ASSERT_TRUE(lab.runUntil([&] { return ann.client.playerCount() == 2; }));

    // A second connection with the same nickname, so that the spent token is the only thing left
    // to refuse.
    auto again = rogueIn(lab, east, "eve");
    const JoinFailed* replayed = answerTo(lab, *again, {room, good});
    ASSERT_NE(replayed, nullptr);
    EXPECT_EQ(replayed->message, "replayed token");
}

TEST(FleetServers, ARoomPlaysOnWhileRedisIsGoneAndTheServerIsListedAgainWhenItReturns) {
    FleetLab lab;
    FleetServer& east = lab.addServer("east");
    Device& ann = lab.connected("ann", east);
    Device& bob = lab.connected("bob", east);
    ann.client.joinRandomOrCreateRoom({4});
    ASSERT_TRUE(lab.runUntil([&] { return ann.client.isInRoom(); }));
    bob.client.joinRandomOrCreateRoom({4});
    ASSERT_TRUE(lab.runUntil([&] { return ann.client.playerCount() == 2; }));
    const std::string room = ann.client.room()->name;
    auto box = ann.client.spawn({"Box"});
    ASSERT_TRUE(box);
    // Bob must know the box before the call is sent, so that the call has an object to arrive at.
    ASSERT_TRUE(lab.runUntil([&] { return bob.client.knowsView(box->root()); }));

    // SIGKILL cannot be caught, so Redis ends without closing anything in order, as in a crash.
    lab.redis.kill(SIGKILL);
    ASSERT_TRUE(lab.runUntil([&] { return east.log.contains("directory: lost"); }));
    ann.client.rpc(box->root(), "hit", {std::int32_t{1}, std::int32_t{2}});
    ASSERT_TRUE(lab.runUntil([&] { return !bob.bridge.rpcs.empty(); }));
    // The recorded form is the view's id, the method name and then the arguments.
    EXPECT_EQ(bob.bridge.rpcs.back(), std::to_string(box->root()) + ":hit:1,2");

    // Matchmaking goes on among the server's own rooms meanwhile.
    Device& cy = lab.connected("cy", east);
    cy.client.joinRandomOrCreateRoom({4});
    ASSERT_TRUE(lab.runUntil([&] { return cy.client.isInRoom(); }));
    // With the directory gone, east still finds its own room, which has two of four seats taken,
    // instead of opening a new one.
    EXPECT_EQ(cy.client.room()->name, room);

    lab.redis.start();
    ASSERT_TRUE(lab.runUntil([&] { return east.directory.reachable(); }));
    const auto listed = east.directory.find(room);
    ASSERT_TRUE(listed);
    // Cy joined while Redis was down, so a count of three proves that the entry was written after
    // the return and is not an old one with two members.
    EXPECT_EQ(listed->room.members, 3);
    EXPECT_TRUE(ann.client.isInRoom() && bob.client.isInRoom());
}

}  // namespace
}  // namespace fleet::testing
