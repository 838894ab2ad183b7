/*
 * Runs real clients against a server inside one process, over a simulated network and a clock that
 * the lab moves by hand. A typical test connects named devices, gathers them in a room, makes
 * client calls and then advances the lab with step, run or runUntil until the effect shows on
 * another device. Effects are read from what each device records: its event list, its bridge of
 * objects, calls and stream values, and its log. Client calls return a Status for what can be
 * judged locally, while the server's answers and other members' actions arrive only after the lab
 * has advanced, so checks on another device need a step or a wait before them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>

#include "net/message.hpp"
#include "room_lab.hpp"

namespace net::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// One lab goes through an empty server, a room with a free seat and a full room, in that order;
// each join depends on the state the earlier steps left behind.
TEST(Matchmaking, JoinRandomFailsThenCreateThenOthersFillTheRoomUntilFull) {
    RoomLab lab;
    Device& a = lab.connected("a");
    EXPECT_TRUE(a.events.saw("master"));

    a.client.joinRandomRoom();
    ASSERT_TRUE(lab.runUntil([&] { return a.events.saw("join random failed"); }));
    // The enum is cast to the 16-bit number so that both sides compare as plain integers. The
    // failure leaves the client in the lobby, free to try again.
    EXPECT_EQ(a.events.lastFailureCode, static_cast<std::int16_t>(msg::Failure::NoMatchFound));
    EXPECT_TRUE(a.client.isInLobby());

    Device& b = lab.connected("b");
    Device& c = lab.connected("c");
    // The last argument caps the room at two seats, so a and b fill it and c's random join below
    // has nowhere to go.
    lab.gather(a, {&b}, 2);
    EXPECT_EQ(b.client.room()->name, a.client.room()->name);
    // The event carries the actor number: a made the room and is actor 1, so b enters as 2.
    EXPECT_TRUE(a.events.saw("entered 2"));
    EXPECT_EQ(a.client.playerCount(), 2U);
    EXPECT_TRUE(a.client.isMasterClient());
    EXPECT_FALSE(b.client.isMasterClient());

    // The room is full: c finds no room.
    c.client.joinRandomRoom();
    ASSERT_TRUE(lab.runUntil([&] { return c.events.saw("join random failed"); }));

    // Players are listed by actor number, the local one marked.
    const std::vector<Player> players = b.client.players();
    ASSERT_EQ(players.size(), 2U);
    EXPECT_EQ(players[0].nickname, "a");
    EXPECT_EQ(players[1].nickname, "b");
    EXPECT_TRUE(players[1].isLocal);
}

// Each refusal must have a single cause, so the room is closed, then reopened but hidden, then
// shown to a client of another version. The final join by late proves that the same room could be
// joined once nothing stood in the way.
TEST(Matchmaking, ClosedHiddenAndOtherVersionRoomsAreNotJoinedAtRandom) {
    RoomLab lab;
    Device& host = lab.connected("host");
    Device& late = lab.connected("late");
    Device& other = lab.connected("other", "1.0");
    lab.gather(host, {});

    // A client in the lobby is refused by its own call. For the host, Ok means only that the
    // request was accepted for sending.
    EXPECT_EQ(late.client.setRoomOpen(false), Status::NotInRoom);
    EXPECT_EQ(host.client.setRoomOpen(false), Status::Ok);
    // The flag change and late's request travel on different links; the wait lets the change reach
    // the server before the request is made.
    lab.run(milliseconds(50));
    late.client.joinRandomRoom();
    ASSERT_TRUE(lab.runUntil([&] { return late.events.saw("join random failed"); }));

    host.client.setRoomOpen(true);
    host.client.setRoomVisible(false);
    lab.run(milliseconds(50));
    // The first failure is still in the list. Without the clear, the next wait would be satisfied
    // at once by the old event and prove nothing about hidden rooms.
    late.events.events.clear();
    late.client.joinRandomRoom();
    ASSERT_TRUE(lab.runUntil([&] { return late.events.saw("join random failed"); }));

    host.client.setRoomVisible(true);
    lab.run(milliseconds(50));
    // The room is open and visible again with a seat free, so the version 1.0 that this device
    // connected with is the only reason left for it to fail.
    other.client.joinRandomRoom();
    ASSERT_TRUE(lab.runUntil([&] { return other.events.saw("join random failed"); }));
    late.client.joinRandomRoom();
    EXPECT_TRUE(lab.runUntil([&] { return late.client.isInRoom(); }));
}

// Errors of state come back from the call itself, while a taken name is known only to the server
// and comes back later as an event.
TEST(Matchmaking, ARoomNameIsUniqueAndOperationsNeedTheRightState) {
    RoomLab lab;
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    a.client.createRoom("arena");
    ASSERT_TRUE(lab.runUntil([&] { return a.client.isInRoom(); }));
    EXPECT_EQ(a.client.createRoom("again"), Status::AlreadyInRoom);
    // The call cannot tell b that the name is taken, so the test waits for the failure event. The
    // failure must leave b outside any room, which the two NotInRoom results then confirm.
    b.client.createRoom("arena");
    ASSERT_TRUE(lab.runUntil([&] { return b.events.saw("create failed"); }));
    EXPECT_EQ(b.events.lastFailureCode, static_cast<std::int16_t>(msg::Failure::RoomExists));
    EXPECT_EQ(b.client.leaveRoom(), Status::NotInRoom);
    EXPECT_EQ(b.client.rpc(1001, "hit", {}), Status::NotInRoom);

    // The lab does not advance between adding this device and the call, so its client has had no
    // chance to finish connecting.
    Device& offline = lab.add("offline");
    EXPECT_EQ(offline.client.joinRandomRoom(), Status::NotConnected);
}

// Looking for a room and making one are one step of the server, so clients that all look at
// the same moment fill rooms one after another instead of each waiting alone in its own.
TEST(Matchmaking, JoinRandomOrCreateFillsOneRoomAtATimeWhenManyLookAtOnce) {
    RoomLab lab;
    std::vector<Device*> crowd;
    for (int i = 0; i < 10; ++i) crowd.push_back(&lab.connected("p" + std::to_string(i)));
    // All ten requests are made before the lab advances, so none of these clients can know of a
    // room made for another. The 4 is the seat limit of a room made this way.
    for (Device* d : crowd) ASSERT_EQ(d->client.joinRandomOrCreateRoom({4}), Status::Ok);
    ASSERT_TRUE(lab.runUntil([&] {
        return std::all_of(crowd.begin(), crowd.end(),
                           [](Device* d) { return d->client.isInRoom(); });
    }));
    // A client counts itself in as soon as its own join is answered; the extra time lets the
    // others in its room hear of it before the head counts are compared.
    lab.run(milliseconds(50));
    std::map<std::string, int> seats;
    int creators = 0;
    for (Device* d : crowd) {
        ++seats[d->client.room()->name];
        creators += d->events.saw("created") ? 1 : 0;
        // The maker of a room is told so before it hears it joined, and is its master.
        if (d->events.saw("created")) {
            // Index 0 holds the "master" event from connecting, so the events of the new room
            // start at index 1.
            EXPECT_EQ(d->events.events[1], "created");
            EXPECT_EQ(d->events.events[2], "joined");
            EXPECT_TRUE(d->client.isMasterClient());
        }
    }
    // Each client's own head count must match the number of clients that name the same room, so
    // the member lists agree on all sides.
    for (Device* d : crowd)
        EXPECT_EQ(d->client.playerCount(), static_cast<std::size_t>(seats[d->client.room()->name]));
    std::vector<int> sizes;
    for (const auto& [name, count] : seats) sizes.push_back(count);
    // The map is ordered by room name, which says nothing about size, so the sizes are sorted
    // first. Ten clients at four seats give 4 + 4 + 2, and the first, fifth and ninth request
    // handled find no free seat and make the three rooms.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{2, 4, 4}));
    EXPECT_EQ(creators, 3);
}

TEST(Matchmaking, JoinRandomOrCreatePassesClosedRoomsAndReportsAFailedCreation) {
    ServerConfig config;
    // Two rooms are allowed: the host makes one and late the other, which leaves last with neither
    // a seat nor the right to make a third room.
    config.limits.maxRooms = 2;
    RoomLab lab(config);
    Device& host = lab.connected("host");
    Device& late = lab.connected("late");
    Device& last = lab.connected("last");
    host.client.joinRandomOrCreateRoom({4});
    ASSERT_TRUE(lab.runUntil([&] { return host.client.isInRoom(); }));
    host.client.setRoomOpen(false);
    // The server must know that the room is closed before late asks, or late would be seated there
    // instead of making its own.
    lab.run(milliseconds(50));
    late.client.joinRandomOrCreateRoom({4});
    ASSERT_TRUE(lab.runUntil([&] { return late.client.isInRoom(); }));
    EXPECT_TRUE(late.events.saw("created"));
    EXPECT_NE(late.client.room()->name, host.client.room()->name);
    late.client.setRoomVisible(false);
    lab.run(milliseconds(50));
    // Both rooms are shut and no other may be made: a failed creation, back in the lobby.
    last.client.joinRandomOrCreateRoom({4});
    ASSERT_TRUE(lab.runUntil([&] { return last.events.saw("create failed"); }));
    EXPECT_EQ(last.events.lastFailureCode, static_cast<std::int16_t>(msg::Failure::TooManyRooms));
    EXPECT_TRUE(last.client.isInLobby());
    // The failed creation must not leave the client stuck, so a new request is accepted. The
    // second call comes before any step, while the first still awaits its answer, and is therefore
    // Busy.
    EXPECT_EQ(last.client.joinRandomOrCreateRoom({4}), Status::Ok);
    EXPECT_EQ(last.client.joinRandomOrCreateRoom({4}), Status::Busy);
}

TEST(Membership, TheMasterPassesToTheLowestActorWhenTheMasterLeaves) {
    RoomLab lab;
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    Device& c = lab.connected("c");
    // Actor numbers follow the order of joining: a is 1, b is 2 and c is 3.
    lab.gather(a, {&b, &c});
    ASSERT_EQ(c.client.masterActor(), 1);

    // Actors 2 and 3 remain, so the role goes to 2. Numbers are not handed out afresh: b stays
    // actor 2 as master.
    a.client.leaveRoom();
    ASSERT_TRUE(lab.runUntil([&] { return a.events.saw("left"); }));
    EXPECT_TRUE(a.client.isInLobby());
    // Leaving a room brings the client back to the lobby, with the callback again.
    EXPECT_EQ(std::count(a.events.events.begin(), a.events.events.end(), "master"), 2);
    // The wait is on c, which is neither the old master nor the new one, so the change is known to
    // have reached a bystander too.
    ASSERT_TRUE(lab.runUntil([&] { return c.events.saw("master is 2"); }));
    EXPECT_TRUE(b.events.saw("player left 1"));
    EXPECT_TRUE(b.client.isMasterClient());
    EXPECT_EQ(c.client.masterActor(), 2);
    EXPECT_EQ(c.client.playerCount(), 2U);
}

// Losing a member takes two stages with separate waits: the link timeout moves the master role,
// and only the end of the rejoin window removes the player.
TEST(Membership, AVanishedClientTimesOutAndTheOthersSeeItLeaveAfterItsRejoinWindow) {
    RoomLab lab;
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    lab.gather(a, {&b});
    // The lab stops polling a frozen device, so a falls silent without saying goodbye, as a hung
    // process would.
    lab.frozen.push_back(&a);
    // The master passes on as soon as the link times out; the seat waits for a rejoin.
    ASSERT_TRUE(lab.runUntil([&] { return b.events.saw("master is 2"); }, seconds(8)));
    // This check has to sit between the two waits: the role has moved on, yet the seat is still
    // held for actor 1.
    EXPECT_FALSE(b.events.saw("player left 1"));
    EXPECT_TRUE(lab.serverLog.contains("timeout"));
    ASSERT_TRUE(lab.runUntil([&] { return b.events.saw("player left 1"); }, seconds(21)));

    // The vanished client learns of it when it polls again: its seat is gone.
    lab.frozen.clear();
    ASSERT_TRUE(lab.runUntil([&] { return a.events.saw("disconnected Timeout"); }, seconds(30)));
    EXPECT_FALSE(a.client.isConnected());
}

TEST(Membership, DisconnectCleansUpLocallyAndReportsTheCauseLater) {
    RoomLab lab;
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    lab.gather(a, {&b});
    // The fighter gives b an object to clean up; without it, the empty bridge checked after the
    // disconnect would prove nothing.
    ASSERT_TRUE(a.client.spawn({.templateName = "Fighter"}).ok());
    lab.run(milliseconds(50));

    b.client.disconnect();
    EXPECT_TRUE(b.bridge.objects.empty());
    // Objects are gone when disconnect returns, but the event is held back until the next step, so
    // the caller is not called back from inside its own call.
    EXPECT_FALSE(b.events.saw("disconnected DisconnectByClient"));
    lab.step();
    EXPECT_TRUE(b.events.saw("disconnected DisconnectByClient"));
    ASSERT_TRUE(lab.runUntil([&] { return a.events.saw("player left 2"); }));

    // And it can come back.
    ASSERT_EQ(b.client.connect(ClientSettings{"", "brawl", "1.1"}), Status::Ok);
    EXPECT_TRUE(lab.runUntil([&] { return b.client.isInLobby(); }));
}

TEST(Session, TheServerRefusesOverlongNicknamesAndAFullHouse) {
    ServerConfig config;
    config.limits.maxClients = 1;
    config.limits.maxNicknameLength = 12;  // a server stricter than the client's own cut
    RoomLab lab(config);
    Device& a = lab.connected("a");
    // Added without waiting for the lobby, which b cannot reach: a holds the only place.
    Device& b = lab.add("b");
    ASSERT_TRUE(lab.runUntil([&] { return b.events.saw("disconnected ServerFull"); }));
    EXPECT_TRUE(a.client.isInLobby());

    // The only place must be free again, or the next device would be turned away as ServerFull and
    // its name never be judged.
    a.client.disconnect();
    lab.run(milliseconds(50));
    // Twenty bytes pass the client's own limit of 32 uncut but exceed the server's 12, so the
    // refusal has to come from the server.
    Device& longName = lab.add(std::string(20, 'x'));
    EXPECT_TRUE(lab.runUntil([&] { return longName.events.saw("disconnected Refused"); }));
}

TEST(Session, ALongNicknameIsCutWithoutSplittingACharacter) {
    RoomLab lab;
    std::string name(31, 'a');
    // The letter takes bytes 32 and 33. A plain cut at 32 would keep its first half, so the name
    // falls back to 31 bytes. The escape ends before the t because t is no hex digit; a letter
    // from a to f there would be read as part of it.
    name += "\xC3\xA9tienne";  // the two-byte letter would straddle byte 32
    Device& a = lab.connected(name);
    EXPECT_EQ(a.client.nickname(), std::string(31, 'a'));
    EXPECT_TRUE(a.log.contains("nickname cut"));
    Device& b = lab.connected("b");
    lab.gather(a, {&b});
    // The other member sees the same short name, so the cut is not just a matter of local display.
    EXPECT_EQ(b.client.players().front().nickname, std::string(31, 'a'));
}

TEST(Objects, MessagesTooBigForAPacketAreRefusedBeforeAnythingRuns) {
    RoomLab lab;
    Device& a = lab.connected("a");
    lab.gather(a, {});
    auto fighter = a.client.spawn({.templateName = "Fighter"});
    ASSERT_TRUE(fighter.ok());
    // Ten strings of 500 characters come to 5,000 bytes, over the packet limit of 4,096 before any
    // overhead is added.
    const std::vector<Value> huge(10, std::string(500, 'x'));
    EXPECT_EQ(a.client.spawn({.templateName = "Crate", .data = huge}).status(), Status::TooLarge);
    // The signature asks for exactly ten strings, so the call passes the argument check and can
    // fail on size alone.
    ASSERT_EQ(a.client.registerRpc(fighter->root(), "tell", RpcSignature(10, ValueType::String)),
              Status::Ok);
    EXPECT_EQ(a.client.rpc(fighter->root(), "tell", huge), Status::TooLarge);
    EXPECT_TRUE(a.log.contains("a packet holds at most 4096"));
    // A NaN would make the receiver drop the whole packet it travels in.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(a.client.spawn({.templateName = "Crate", .position = glm::vec3(nan)}).status(),
              Status::BadValue);
    ASSERT_EQ(a.client.registerRpc(fighter->root(), "aim", {ValueType::Float}), Status::Ok);
    EXPECT_EQ(a.client.rpc(fighter->root(), "aim", {nan}), Status::BadValue);
    // Only the fighter exists and no call has run. An accepted spawn or RPC acts locally at once,
    // so the checks must come before that, or the sender would hold state that nobody else has.
    EXPECT_EQ(a.bridge.objects.size(), 1U);
    EXPECT_TRUE(a.bridge.rpcs.empty());
}

TEST(Objects, LateJoinersReceiveCachedSpawnsInOrderButNotDestroyedOnes) {
    RoomLab lab;
    Device& a = lab.connected("a");
    lab.gather(a, {});
    auto first =
        a.client.spawn({.templateName = "Fighter", .position = glm::vec3(1, 2, 3), .viewCount = 2});
    auto gone = a.client.spawn({.templateName = "Gift"});
    auto bot =
        a.client.spawn({.templateName = "Fighter", .roomObject = true, .data = {std::int32_t{7}}});
    ASSERT_TRUE(first.ok() && gone.ok() && bot.ok());
    // View ids start at the actor number times 1000, plus one: actor 1's two views are 1001 and
    // 1002.
    EXPECT_EQ(first->views, (std::vector<ViewId>{1001, 1002}));
    // The creation hook ran inside the call.
    EXPECT_EQ(a.bridge.objects.size(), 3U);
    EXPECT_TRUE(a.client.isMine(1001));
    // Destroyed before late joins, with time to reach the server, so the spawn must be gone from
    // what a newcomer is sent: two objects, not three.
    ASSERT_EQ(a.client.destroy(gone->root()), Status::Ok);
    lab.run(milliseconds(50));

    Device& late = lab.connected("late");
    late.client.joinRandomRoom();
    ASSERT_TRUE(
        lab.runUntil([&] { return late.client.isInRoom() && late.bridge.objects.size() == 2; }));
    const NetworkObject& fighter = late.bridge.objects.at(1001);
    EXPECT_EQ(fighter.position, glm::vec3(1, 2, 3));
    // The replayed spawn keeps its original creator, so late sees actor 1's object and not one of
    // its own.
    EXPECT_EQ(fighter.creator, 1);
    EXPECT_FALSE(fighter.local);
    const NetworkObject& lateBot = late.bridge.objects.at(bot->root());
    EXPECT_TRUE(lateBot.roomObject);
    EXPECT_EQ(lateBot.data, std::vector<Value>{std::int32_t{7}});
    EXPECT_FALSE(late.client.isMine(1001));
    EXPECT_EQ(late.client.ownerOf(1001), 1);
}

TEST(Objects, RoomObjectsOutliveTheirCreatorAndPassToTheNewMaster) {
    RoomLab lab;
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    Device& c = lab.connected("c");
    lab.gather(a, {&b, &c});
    // Refused inside the call: b is a plain member, and a room object may be made only by the
    // master.
    EXPECT_EQ(b.client.spawn({.templateName = "Bot", .roomObject = true}).status(),
              Status::NotMasterClient);
    auto bot = a.client.spawn({.templateName = "Bot", .roomObject = true});
    auto player = a.client.spawn({.templateName = "Fighter"});
    ASSERT_TRUE(bot.ok() && player.ok());
    lab.run(milliseconds(50));
    // Both objects must have reached c before a leaves; otherwise the fighter's absence later
    // could mean that it never arrived.
    ASSERT_EQ(c.bridge.objects.size(), 2U);

    a.client.leaveRoom();
    ASSERT_TRUE(lab.runUntil([&] { return c.events.saw("master is 2"); }));
    for (Device* d : {&b, &c}) {
        EXPECT_TRUE(d->bridge.objects.contains(bot->root()));
        EXPECT_FALSE(d->bridge.objects.contains(player->root()));
        EXPECT_EQ(d->client.ownerOf(bot->root()), 2);
    }
    EXPECT_TRUE(b.client.isMine(bot->root()));
    // The list must hold exactly this one entry: the hand-over is reported once, and the fighter,
    // which goes with its creator, adds none.
    EXPECT_EQ(b.bridge.ownerChanges, std::vector<std::string>{std::to_string(bot->root()) + "->2"});

    // The new master streams the bot; the others receive it.
    b.bridge.counters[bot->root()] = 0;
    EXPECT_TRUE(lab.runUntil([&] { return c.bridge.received[bot->root()].size() >= 3; }));
    // And a member joining now still gets the bot.
    Device& late = lab.connected("late");
    late.client.joinRandomRoom();
    EXPECT_TRUE(lab.runUntil([&] { return late.bridge.objects.contains(bot->root()); }));
}

TEST(Objects, DestroyAllIsRefusedUnlessTheMasterSendsIt) {
    RoomLab lab;
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    lab.gather(a, {&b});
    ASSERT_TRUE(b.client.spawn({.templateName = "Fighter"}).ok());
    ASSERT_TRUE(a.client.spawn({.templateName = "Fighter"}).ok());
    lab.run(milliseconds(50));

    // The refusal comes from b's own client, which also logs it. The wait that follows shows that
    // nothing was sent either, since both sides keep their two objects.
    EXPECT_EQ(b.client.destroyAll(), Status::NotMasterClient);
    EXPECT_TRUE(b.log.contains("destroy all refused"));
    lab.run(milliseconds(50));
    EXPECT_EQ(b.bridge.objects.size(), 2U);
    EXPECT_EQ(a.bridge.objects.size(), 2U);

    EXPECT_EQ(a.client.destroyAll(), Status::Ok);
    // The master's own objects are gone when the call returns; b's go once the message has
    // arrived.
    EXPECT_TRUE(a.bridge.objects.empty());
    ASSERT_TRUE(lab.runUntil([&] { return b.bridge.objects.empty(); }));
    // A newcomer must find nothing, so the room has to forget the cached spawns as well as tell
    // its members.
    Device& late = lab.connected("late");
    late.client.joinRandomRoom();
    ASSERT_TRUE(lab.runUntil([&] { return late.client.isInRoom(); }));
    lab.run(milliseconds(50));
    EXPECT_TRUE(late.bridge.objects.empty());
}

TEST(Rpc, RunsAtOnceOnTheSenderAndInOrderEverywhereEvenOnABadNetwork) {
    RoomLab lab;
    // The first number is the loss, here a fifth of the traffic; calls must still arrive complete
    // and in order.
    lab.network.setConditions(LinkConditions{0.2, milliseconds(30), milliseconds(40), 0.1, 0.2});
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    Device& c = lab.connected("c");
    lab.gather(a, {&b, &c});
    auto fighter = a.client.spawn({.templateName = "Fighter"});
    ASSERT_TRUE(fighter.ok());
    ASSERT_TRUE(
        lab.runUntil([&] { return c.bridge.objects.size() == 1 && b.bridge.objects.size() == 1; }));

    std::vector<std::string> expected;
    for (int i = 0; i < 60; ++i) {
        Device& sender = i % 3 == 0 ? b : a;  // two senders: each one's order holds
        // The lab has not advanced since the call, so the line at the back of the sender's own
        // list shows that the call ran inside rpc itself.
        ASSERT_EQ(sender.client.rpc(fighter->root(), "hit", {std::int32_t{i}, std::int32_t{-i}}),
                  Status::Ok);
        EXPECT_EQ(sender.bridge.rpcs.back(),
                  "1001:hit:" + std::to_string(i) + "," + std::to_string(-i));
        // Only a's calls are kept, 40 of the 60. Order is promised per sender, so b's 20 may fall
        // anywhere among them.
        if (i % 3 != 0) expected.push_back(sender.bridge.rpcs.back());
        // Stepping on every seventh call makes several calls leave together: after the step at 0,
        // calls 1 to 7 share the next one.
        if (i % 7 == 0) lab.step();
    }
    ASSERT_TRUE(lab.runUntil([&] { return c.bridge.rpcs.size() == 60; }));
    std::vector<std::string> fromA;
    for (const std::string& line : c.bridge.rpcs) {
        // From "1001:hit:4,-4" the text after the last colon is "4,-4", and stoi stops at the
        // comma and gives 4. Since 4 is no multiple of 3, the line came from a.
        const int n = std::stoi(line.substr(line.rfind(':') + 1));
        if (n % 3 != 0) fromA.push_back(line);
    }
    EXPECT_EQ(fromA, expected);
}

TEST(Rpc, OnlyRegisteredMethodsWithTheRightArgumentsAreCalled) {
    RoomLab lab;
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    lab.gather(a, {&b});
    auto fighter = a.client.spawn({.templateName = "Fighter"});
    ASSERT_TRUE(fighter.ok());
    lab.run(milliseconds(50));

    EXPECT_EQ(a.client.rpc(fighter->root(), "explode", {}), Status::NotRegistered);
    EXPECT_TRUE(a.log.contains("not registered"));
    // "hit" takes two ints: this call has a float in first place, the next one has too few
    // arguments.
    EXPECT_EQ(a.client.rpc(fighter->root(), "hit", {1.5F, std::int32_t{1}}),
              Status::WrongArguments);
    EXPECT_EQ(a.client.rpc(fighter->root(), "hit", {std::int32_t{1}}), Status::WrongArguments);
    EXPECT_EQ(a.client.rpc(4242, "hit", {}), Status::UnknownView);
    EXPECT_TRUE(a.bridge.rpcs.empty());

    // Scene views are owned by the master and take RPCs too.
    for (Device* d : {&a, &b}) {
        // Scene views are not announced over the network, so each device registers the view and
        // its methods for itself.
        ASSERT_EQ(d->client.registerSceneView(7), Status::Ok);
        ASSERT_EQ(d->client.registerRpc(7, "launch", {ValueType::Byte}), Status::Ok);
    }
    // 1001 lies in the range of ids that spawns use, so it cannot name a scene view.
    EXPECT_EQ(a.client.registerSceneView(1001), Status::BadViewId);
    ASSERT_EQ(a.client.rpc(7, "launch", {std::uint8_t{2}}), Status::Ok);
    EXPECT_TRUE(b.client.isMine(7) == false && a.client.isMine(7));
    lab.run(milliseconds(50));
    // The line ends at the colon because the bridge's text shows nothing for a byte argument,
    // although the call carried a 2.
    EXPECT_EQ(b.bridge.rpcs, std::vector<std::string>{"7:launch:"});
}

TEST(Streams, OwnersStreamAtTheSetRateAndStaleRecordsNeverOvertakeNewerOnes) {
    RoomLab lab;
    lab.network.setConditions(LinkConditions{0.1, milliseconds(20), milliseconds(60), 0.2, 0.3});
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    lab.gather(a, {&b});
    auto fighter = a.client.spawn({.templateName = "Fighter"});
    ASSERT_TRUE(fighter.ok());
    a.bridge.counters[fighter->root()] = 0;
    lab.run(seconds(10));

    const std::vector<int>& got = b.bridge.received[fighter->root()];
    // 10 per second for 10 s, less what was lost on the way.
    EXPECT_GT(got.size(), 60U);
    // Ten seconds at ten a second make about 100 writes; 102 leaves room for a tick at either end.
    EXPECT_LE(a.bridge.counters[fighter->root()], 102);
    // Sorted order alone would allow equal neighbours, so the next check rules them out; together
    // they show that the numbers strictly rise.
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "a duplicate got through";
    // The owner does not receive its own records.
    EXPECT_TRUE(a.bridge.received.empty());
}

TEST(Streams, UnchangedRecordsAreSentOnlyAsKeyframes) {
    RoomLab lab;
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    lab.gather(a, {&b});

    struct Still final : ObjectHandler {
        void onSpawned(const NetworkObject&) override {}
        void onDestroyed(ViewId) override {}
        void onRpc(const RpcCall&) override {}
        void onStream(ViewId, StreamReader&) override {}
        void writeStream(ViewId, StreamWriter& record) override { record.write(std::int32_t{5}); }
    } still;
    a.client.setObjectHandler(&still);
    ASSERT_TRUE(a.client.spawn({.templateName = "Crate"}).ok());
    // The first second lets the spawn and the first full records pass, so that only the steady
    // state is counted.
    lab.run(seconds(1));
    const std::uint64_t before = b.client.traffic().packetsReceived;
    lab.run(seconds(4));
    // One keyframe a second instead of ten records.
    EXPECT_LE(b.client.traffic().packetsReceived - before, 5U);
}

// The owner moves its object every tick and changes its value every tenth; values that stay
// the same are left out of the records, and the receiver reads the ones it has.
class SteppingWriter final : public ObjectHandler {
  public:
    // Counts writes, not time, and serves as the x position, so a record shows which write it came
    // from.
    int tick = 0;
    std::vector<std::pair<float, int>> received;  // (position x, value)

    void onSpawned(const NetworkObject&) override {}
    void onDestroyed(ViewId) override {}
    void onRpc(const RpcCall&) override {}
    void onStream(ViewId, StreamReader& record) override {
        std::int32_t value = 0;
        // Records whose value cannot be read are skipped, so received holds only complete pairs.
        if (record.transform() && record.read(value))
            received.emplace_back(record.transform()->position.x, value);
    }
    // Position and value come from the same tick: at tick 37 x is 37 and the value 3. A receiver
    // can therefore tell a mixed-up pair by comparing x / 10 with the value.
    void writeStream(ViewId, StreamWriter& record) override {
        record.setTransform({glm::vec3(static_cast<float>(tick), 0, 0), glm::quat(1, 0, 0, 0)});
        record.write(std::int32_t{tick / 10});
        record.write(std::string("a name that stays the same"));
        ++tick;
    }
};

TEST(Streams, UnchangedValuesAreLeftOutButNeverPairedWithANewerTransform) {
    // At 40% loss each way, about one change in four loses all three of its full records.
    for (const double loss : {0.0, 0.4}) {
        SCOPED_TRACE(loss);
        RoomLab lab;
        lab.network.setConditions(
            LinkConditions{loss, milliseconds(20), milliseconds(30), 0.1, 0.2});
        Device& a = lab.connected("a");
        Device& b = lab.connected("b");
        lab.gather(a, {&b});
        SteppingWriter owner;
        // The same class serves as the receiver: b owns nothing here, so this one only collects
        // pairs.
        SteppingWriter reader;
        a.client.setObjectHandler(&owner);
        b.client.setObjectHandler(&reader);
        ASSERT_TRUE(a.client.spawn({.templateName = "Fighter"}).ok());
        const auto before = b.client.traffic().payloadBytesReceived;
        lab.run(seconds(20));

        for (const auto& [x, value] : reader.received)
            EXPECT_EQ(value, static_cast<int>(x) / 10) << "stale values at x = " << x;
        // Twenty seconds make about 200 records. Without loss nearly all must be readable,
        // including those sent without their values; with loss, records go missing or cannot be
        // completed, so far fewer are asked for.
        EXPECT_GT(reader.received.size(), loss > 0 ? 30U : 195U);
        if (loss == 0.0) {
            // 200 records of 52 bytes in full, 22 without their values: the values travel
            // in about a third of them (a change and its two repeats in every ten).
            const auto bytes = b.client.traffic().payloadBytesReceived - before;
            // The limit is 65% of 10,400 bytes, or 6,760. About 60 full and 140 short records make
            // 3,120 + 3,080 = 6,200. The division comes last, as 65U / 100U alone would be 0 in
            // integers.
            EXPECT_LT(bytes, 200U * 52U * 65U / 100U) << bytes;
        }
    }
}

TEST(Streams, AfterAStallTheTicksKeepTheirPhase) {
    RoomLab lab;
    Device& a = lab.connected("a");
    lab.gather(a, {});
    struct Timed final : ObjectHandler {
        const ManualClock& clock;
        std::vector<Duration> writes;
        explicit Timed(const ManualClock& c) : clock(c) {}
        void onSpawned(const NetworkObject&) override {}
        void onDestroyed(ViewId) override {}
        void onRpc(const RpcCall&) override {}
        void onStream(ViewId, StreamReader&) override {}
        void writeStream(ViewId, StreamWriter& record) override {
            // Times come from the lab's own clock, so the intervals are exact and do not depend on
            // how fast the test runs.
            writes.push_back(clock.now().time_since_epoch());
            record.write(static_cast<std::int32_t>(writes.size()));
        }
    } timed(lab.clock);
    a.client.setObjectHandler(&timed);
    ASSERT_TRUE(a.client.spawn({.templateName = "Fighter"}).ok());
    lab.run(milliseconds(300));
    // A frame that ends halfway between two ticks, two and a half ticks after the last write.
    ASSERT_FALSE(timed.writes.empty());
    // With a last write at 300 ms the stall ends at 550: the ticks of 400 and 500 are missed, one
    // write comes late at 550, and the next is due at 600, not 650.
    const auto stallEnd = timed.writes.back() + milliseconds(250);
    lab.frozen.push_back(&a);
    // The lab may have moved on since the last write, so only the time left until the end of the
    // stall is run.
    lab.run(stallEnd - lab.clock.now().time_since_epoch());
    lab.frozen.clear();
    lab.run(milliseconds(300));

    // The tick that fell due in the stall runs late, at once; the rest keep the cadence.
    ASSERT_GE(timed.writes.size(), 6U);
    const auto phase = [](Duration t) { return t % milliseconds(100); };
    const auto offBeat = std::count_if(timed.writes.begin(), timed.writes.end(), [&](Duration t) {
        // Compared with the first write and not with zero, because the ticks may start at any
        // offset. In the example 550 leaves 50 where the others leave 0, which makes the one write
        // off the beat.
        return phase(t) != phase(timed.writes.front());
    });
    EXPECT_EQ(offBeat, 1);
}

TEST(Dispatch, PausedMessagesAreHeldInOrderAndDeliveredOnResume) {
    RoomLab lab;
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    lab.gather(a, {&b});

    // Pausing stops only the handing over of messages: b goes on being polled and stays in the
    // room for the whole second.
    b.client.setMessageQueueRunning(false);
    auto fighter = a.client.spawn({.templateName = "Fighter"});
    ASSERT_TRUE(fighter.ok());
    lab.step();
    for (int i = 0; i < 5; ++i)
        a.client.rpc(fighter->root(), "hit", {std::int32_t{i}, std::int32_t{0}});
    lab.run(seconds(1));
    EXPECT_TRUE(b.bridge.objects.empty());
    EXPECT_TRUE(b.bridge.rpcs.empty());

    b.client.setMessageQueueRunning(true);
    // A single step must deliver the whole backlog, the spawn before the calls on it.
    lab.step();
    ASSERT_EQ(b.bridge.objects.size(), 1U);
    ASSERT_EQ(b.bridge.rpcs.size(), 5U);
    EXPECT_EQ(b.bridge.rpcs.front(), "1001:hit:0,0");
    EXPECT_EQ(b.bridge.rpcs.back(), "1001:hit:4,0");
}

TEST(Dispatch, AHandlerThatPausesHoldsTheRestOfTheBatch) {
    RoomLab lab;
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    lab.gather(a, {&b});
    for (Device* d : {&a, &b}) {
        // Both sides register the same scene view, so calls can be made without a spawn message in
        // the same batch.
        d->client.registerSceneView(3);
        d->client.registerRpc(3, "launch", {});
    }
    a.client.rpc(3, "launch");
    a.client.rpc(3, "launch");
    // b's bridge pauses the queue while handling the first call, as a level load does.
    struct Pausing final : ObjectHandler {
        Client& client;
        int calls = 0;
        explicit Pausing(Client& c) : client(c) {}
        void onSpawned(const NetworkObject&) override {}
        void onDestroyed(ViewId) override {}
        void onRpc(const RpcCall&) override {
            ++calls;
            // Pausing from inside the callback means the client has to look at the switch again
            // after each message, not just once per batch.
            client.setMessageQueueRunning(false);
        }
        void onStream(ViewId, StreamReader&) override {}
        void writeStream(ViewId, StreamWriter&) override {}
    } pausing(b.client);
    b.client.setObjectHandler(&pausing);
    lab.run(milliseconds(100));
    EXPECT_EQ(pausing.calls, 1);  // both came in one packet; the second waits
    b.client.setMessageQueueRunning(true);
    lab.step();
    // The second call pauses the queue again, so each resume lets exactly one call through here.
    EXPECT_EQ(pausing.calls, 2);
}

TEST(Dispatch, ScenesSynchroniseOnlyWhenSwitchedOn) {
    RoomLab lab;
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    Device& c = lab.connected("c");
    b.client.setAutomaticallySyncScene(true);
    lab.gather(a, {&b, &c});
    // Publishing needs both the switch and the master role. Here a has only the role, and b below
    // only the switch; each is refused by the return value.
    EXPECT_FALSE(a.client.publishSceneLoad("Arena-3"));  // a does not synchronise
    a.client.setAutomaticallySyncScene(true);
    EXPECT_FALSE(b.client.publishSceneLoad("Arena-1"));  // b is not the master
    EXPECT_TRUE(a.client.publishSceneLoad("Arena-3"));
    lab.run(milliseconds(50));
    EXPECT_TRUE(b.events.saw("load Arena-3"));
    EXPECT_FALSE(c.events.saw("load Arena-3"));

    // The scene was published before this device joined, so the room has to remember it for
    // newcomers. The switch is set before joining, so that it is on when the scene arrives.
    Device& late = lab.connected("late");
    late.client.setAutomaticallySyncScene(true);
    late.client.joinRandomRoom();
    EXPECT_TRUE(lab.runUntil([&] { return late.events.saw("load Arena-3"); }));
}

}  // namespace
}  // namespace net::testing
