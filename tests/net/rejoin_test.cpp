#include <gtest/gtest.h>

#include "rogue_client.hpp"
#include "room_lab.hpp"

namespace net::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Links time out after a second, seats wait 20 s: a and b in one room, each connecting from
// an address of its own so that one of them can be cut off; a is the master, b owns a
// fighter that streams a counter.
class Rejoin : public ::testing::Test {
  protected:
    static constexpr Duration kLinkTimeout = seconds(1);

    explicit Rejoin(ServerConfig config = {}) : lab(config, MemoryNetworkOptions{1, kLinkTimeout}) {
        a = &device("a");
        b = &device("b");
        lab.gather(*a, {b});
        fighter = b->client.spawn({.templateName = "Fighter"})->root();
        b->bridge.counters[fighter] = 0;
        lab.run(milliseconds(300));
    }

    Device& device(const std::string& name) {
        connectors.push_back(lab.network.connector("server", name));
        lab.devices.push_back(std::make_unique<Device>(name, lab.clock, *connectors.back()));
        Device& d = *lab.devices.back();
        d.client.connect(ClientSettings{"", "brawl", "1.1"});
        EXPECT_TRUE(lab.runUntil([&] { return d.client.isInLobby(); }));
        return d;
    }

    // Cuts the device's links for `length`, saying something on the fighter's view each
    // 100 ms meanwhile; returns how many it said.
    int cutWhileTalking(Device& d, Duration length, Device& talker) {
        lab.network.cut(d.client.nickname(), true);
        int said = 0;
        for (Duration t{0}; t < length; t += milliseconds(100)) {
            talker.client.rpc(fighter, "say", {std::to_string(said++)});
            lab.run(milliseconds(100));
        }
        lab.network.cut(d.client.nickname(), false);
        return said;
    }

    // What `d` heard on the fighter's view, in order.
    std::vector<std::string> said(const Device& d) const {
        std::vector<std::string> lines;
        const std::string prefix = std::to_string(fighter) + ":say:";
        for (const std::string& line : d.bridge.rpcs)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
        return lines;
    }

    std::vector<std::unique_ptr<Connector>> connectors;  // outlive the lab's devices
    RoomLab lab;
    Device* a = nullptr;
    Device* b = nullptr;
    ViewId fighter = kNoView;
};

TEST_F(Rejoin, AMemberCutOffForFiveSecondsTakesItsSeatBackWithAllItMissed) {
    const int spoken = cutWhileTalking(*b, seconds(5), *a);
    EXPECT_TRUE(b->events.saw("reconnecting"));
    ASSERT_TRUE(lab.runUntil([&] { return b->events.saw("rejoined"); }));
    lab.run(milliseconds(300));

    // The seat, the fighter and the room as they were: nobody saw b leave.
    EXPECT_EQ(b->client.localActor(), 2);
    EXPECT_TRUE(b->client.isInRoom());
    EXPECT_FALSE(b->client.isReconnecting());
    EXPECT_TRUE(b->bridge.objects.contains(fighter));
    EXPECT_TRUE(a->bridge.objects.contains(fighter));
    EXPECT_FALSE(a->events.saw("player left 2"));
    EXPECT_FALSE(b->events.saw("disconnected Timeout"));
    // Everything said meanwhile, before and after the server noticed, once and in order.
    std::vector<std::string> expected;
    for (int i = 0; i < spoken; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(said(*b), expected);
    EXPECT_TRUE(lab.serverLog.contains("'b' came back to room"));

    // And it plays on: its fighter's records reach a again, a's RPCs reach b.
    const std::size_t heard = a->bridge.received[fighter].size();
    ASSERT_EQ(a->client.rpc(fighter, "say", {std::string("after")}), Status::Ok);
    ASSERT_TRUE(lab.runUntil([&] {
        return a->bridge.received[fighter].size() > heard + 3 && said(*b).back() == "after";
    }));
}

TEST_F(Rejoin, TheMasterPassesOnAtOnceAndKeepsPassedWhenItComesBack) {
    lab.network.cut("a", true);
    ASSERT_TRUE(lab.runUntil([&] { return b->events.saw("master is 2"); }));
    EXPECT_TRUE(b->client.isMasterClient());
    EXPECT_FALSE(b->events.saw("player left 1"));
    lab.network.cut("a", false);
    ASSERT_TRUE(lab.runUntil([&] { return a->events.saw("rejoined"); }));
    lab.run(milliseconds(300));
    EXPECT_EQ(a->client.masterActor(), 2);
    EXPECT_EQ(b->client.masterActor(), 2);
    EXPECT_TRUE(a->events.saw("master is 2"));
    // Ownership follows: a room object spawned by the new master belongs to it on a too.
    const ViewId bot = b->client.spawn({.templateName = "Bot", .roomObject = true})->root();
    ASSERT_TRUE(lab.runUntil([&] { return a->bridge.objects.contains(bot); }));
    EXPECT_EQ(a->client.ownerOf(bot), 2);
}

TEST_F(Rejoin, AMemberCutOffForThirtySecondsLeavesWhenItsWindowEnds) {
    lab.network.cut("b", true);
    lab.run(seconds(15));
    EXPECT_TRUE(b->client.isReconnecting());
    EXPECT_TRUE(b->client.isInRoom());
    EXPECT_FALSE(a->events.saw("player left 2"));
    EXPECT_TRUE(a->bridge.objects.contains(fighter));
    lab.run(seconds(15));
    lab.network.cut("b", false);
    lab.run(seconds(1));
    // Gone by the ordinary rules on a, and reported as the lost connection on b.
    EXPECT_TRUE(a->events.saw("player left 2"));
    EXPECT_FALSE(a->bridge.objects.contains(fighter));
    EXPECT_TRUE(lab.serverLog.contains("'b' did not come back to room"));
    EXPECT_TRUE(b->events.saw("disconnected Timeout"));
    EXPECT_FALSE(b->client.isInRoom());
    EXPECT_FALSE(b->client.isReconnecting());
    EXPECT_TRUE(b->bridge.objects.empty());
}

// The game may leave the room while the seat is not back yet (a knocked-out player's leave):
// the leave waits for the seat and goes out once it is back.
TEST_F(Rejoin, LeavingWhileReconnectingLeavesOnceTheSeatIsBack) {
    lab.network.cut("b", true);
    ASSERT_TRUE(lab.runUntil([&] { return b->client.isReconnecting(); }));
    ASSERT_EQ(b->client.leaveRoom(), Status::Ok);
    lab.network.cut("b", false);
    ASSERT_TRUE(lab.runUntil([&] { return b->events.saw("left"); }));
    EXPECT_TRUE(b->client.isInLobby());
    EXPECT_TRUE(lab.runUntil([&] { return a->events.saw("player left 2"); }, seconds(1)));
    EXPECT_FALSE(b->events.saw("disconnected Timeout"));
}

TEST_F(Rejoin, AGoodbyeIsNoDrop) {
    b->client.disconnect();
    ASSERT_TRUE(lab.runUntil([&] { return a->events.saw("player left 2"); }, seconds(1)));
    EXPECT_FALSE(lab.serverLog.contains("is away"));
}

class RejoinWithASmallHold : public Rejoin {
  protected:
    static ServerConfig smallHold() {
        ServerConfig config;
        config.limits.maxHeldBytes = 2000;
        return config;
    }
    RejoinWithASmallHold() : Rejoin(smallHold()) {}
};

TEST_F(RejoinWithASmallHold, ASeatThatMissesMoreThanTheServerKeepsIsGivenUp) {
    lab.network.cut("b", true);
    ASSERT_TRUE(lab.runUntil([&] { return lab.serverLog.contains("is away"); }));
    for (int i = 0; i < 100; ++i) a->client.rpc(fighter, "say", {std::string(40, 'x')});
    ASSERT_TRUE(lab.runUntil([&] { return a->events.saw("player left 2"); }, seconds(1)));
    EXPECT_TRUE(lab.serverLog.contains("it missed more than the server keeps"));
    lab.network.cut("b", false);
    // b gets back in, hears its seat is gone, and reports the lost connection.
    ASSERT_TRUE(lab.runUntil([&] { return b->events.saw("disconnected Timeout"); }));
    EXPECT_TRUE(b->log.contains("could not take the seat in room"));
    EXPECT_FALSE(b->client.isInRoom());
}

// A client that speaks the protocol by hand: the seat secret it got, and a second connection
// that tries to rejoin with it.
class RejoinByHand : public Rejoin {
  protected:
    RogueClient* connect(const std::string& nickname) {
        rogues.push_back(std::make_unique<RogueClient>(lab.network.connect("server")));
        RogueClient* r = rogues.back().get();
        lab.pollers.push_back([r] { r->poll(); });
        EXPECT_TRUE(lab.runUntil([&] { return r->up; }));
        r->send(msg::Hello{msg::kProtocolVersion, "brawl", "1.1", nickname});
        return r;
    }

    void SetUp() override {
        first = connect("c");
        first->send(msg::JoinRandom{});
        ASSERT_TRUE(lab.runUntil([&] { return first->last<msg::SeatSecret>() != nullptr; }));
        secret = first->last<msg::SeatSecret>()->secret;
        room = first->last<msg::RoomJoined>()->name;
        actor = first->last<msg::RoomJoined>()->actor;
    }

    const msg::Rejoined* rejoinWith(const msg::Rejoin& attempt) {
        second = connect("c again");
        second->send(attempt);
        lab.runUntil([&] { return second->last<msg::Rejoined>() != nullptr; });
        return second->last<msg::Rejoined>();
    }

    std::vector<std::unique_ptr<RogueClient>> rogues;
    RogueClient* first = nullptr;
    RogueClient* second = nullptr;
    std::string secret;
    std::string room;
    ActorNumber actor = kNoActor;
};

TEST_F(RejoinByHand, EachSeatGetsARandomSecretThatIsNeverLogged) {
    RogueClient* other = connect("d");
    other->send(msg::JoinRandom{});
    ASSERT_TRUE(lab.runUntil([&] { return other->last<msg::SeatSecret>() != nullptr; }));
    EXPECT_EQ(secret.size(), 32U);
    EXPECT_NE(other->last<msg::SeatSecret>()->secret, secret);
    EXPECT_EQ(other->last<msg::SeatSecret>()->windowMs, 20000U);
    EXPECT_FALSE(lab.serverLog.contains(secret));
}

TEST_F(RejoinByHand, WrongSecretsUnknownRoomsAndSeatsAreRefusedWithAClearLine) {
    struct Case {
        msg::Rejoin attempt;
        std::string why;
    };
    std::string wrong = secret;
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    const std::vector<Case> cases = {
        {{room, actor, wrong, 0}, "wrong seat secret"},
        {{room, actor, "", 0}, "wrong seat secret"},
        {{"no such room", actor, secret, 0}, "no such room"},
        {{room, 99, secret, 0}, "no such seat"},
        {{room, actor, secret, 100000}, "it missed more than the server keeps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const msg::Rejoined* answer = rejoinWith(c.attempt);
        ASSERT_NE(answer, nullptr);
        EXPECT_FALSE(answer->ok);
        EXPECT_EQ(answer->message, c.why);
        EXPECT_TRUE(lab.serverLog.contains("may not rejoin room"));
        // The refused connection is still in the lobby: it may look for a room as any.
        second->send(msg::JoinRandomOrCreate{});
        ASSERT_TRUE(lab.runUntil([&] { return second->last<msg::RoomJoined>() != nullptr; }));
    }
    EXPECT_FALSE(a->events.saw("player left 3"));
}

TEST_F(RejoinByHand, TheSecretTakesOverASeatWhoseOldLinkIsNotYetSeenDead) {
    const msg::Rejoined* answer = rejoinWith({room, actor, secret, 0});
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(answer->ok);
    lab.run(milliseconds(100));
    EXPECT_FALSE(first->up);
    // Sent again from the start: the room's objects as a newcomer gets them.
    bool fighterSpawn = false;
    for (const Message& m : second->received)
        if (const auto* s = std::get_if<msg::Spawn>(&m)) fighterSpawn |= s->views[0] == fighter;
    EXPECT_TRUE(fighterSpawn);
    EXPECT_FALSE(a->events.saw("player left 3"));
    // The seat is the second connection's now: its RPC reaches the others.
    second->send(msg::Rpc{0, fighter, "say", {std::string("from the new link")}});
    ASSERT_TRUE(lab.runUntil([&] { return !said(*a).empty(); }));
    EXPECT_EQ(said(*a).back(), "from the new link");
}

}  // namespace
}  // namespace net::testing
