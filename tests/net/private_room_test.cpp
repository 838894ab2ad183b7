/*
 * Checks rooms that are entered by code, on three levels: whole clients against a server in a
 * RoomLab, the drawing and binding of codes, and the count of tries per address. The client tests
 * make a room with privateRoomOf, then compare the string from tryCode with the one refusal
 * builds. Time is the lab's manual clock, which moves only as the lab is stepped, so allowances
 * refill by known amounts. Scripted numbers stand in for the random source where an exact code is
 * expected.
 */
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "net/message.hpp"
#include "net/room_code.hpp"
#include "private_rooms.hpp"
#include "room_lab.hpp"

namespace net::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Every connection it opens comes from one address, as players behind one router do.
class OneAddress final : public Connector {
  public:
    OneAddress(MemoryNetwork& network, std::string from) : network_(network), from_(from) {}
    // The address asked for is ignored: the link goes to "server" and bears the fixed sender
    // address, whichever client opens it.
    Result<std::unique_ptr<ClientTransport>> open(std::string_view) override {
        return network_.connect("server", from_);
    }

  private:
    MemoryNetwork& network_;
    std::string from_;
};

// A private room of `host`, made and joined; its code.
std::string privateRoomOf(RoomLab& lab, Device& host, std::uint8_t maxPlayers = 4) {
    // EXPECT, not ASSERT, since GoogleTest's fatal checks work only in functions returning void.
    // After a failure the result is an empty code, and room() is not dereferenced outside a room.
    EXPECT_EQ(host.client.createPrivateRoom(maxPlayers), Status::Ok);
    EXPECT_TRUE(lab.runUntil([&] { return host.client.isInRoom(); }));
    return host.client.isInRoom() ? host.client.room()->code : "";
}

// Tries `code` and waits for the answer: "joined" or the refusal's code and text.
std::string tryCode(RoomLab& lab, Device& d, std::string_view code) {
    // Old events go first, or a refusal from an earlier try would end the wait below at once.
    d.events.events.clear();
    if (const Status s = d.client.joinRoomByCode(code); s != Status::Ok)
        return std::string(statusName(s));
    lab.runUntil([&] { return d.client.isInRoom() || d.events.saw("join room failed"); });
    if (d.client.isInRoom()) return "joined";
    return std::to_string(d.events.lastFailureCode) + " " + d.events.lastFailureMessage;
}

// Builds the string tryCode gives for a refusal, number first, so one comparison covers both code
// and text.
std::string refusal(msg::Failure code, std::string_view text) {
    return std::to_string(static_cast<int>(code)) + " " + std::string(text);
}

TEST(PrivateRooms, AreNeverFoundAtRandomAndAreJoinedByTheirCodeTypedAnyWay) {
    RoomLab lab;
    Device& host = lab.connected("host");
    const std::string code = privateRoomOf(lab, host);
    EXPECT_TRUE(host.events.saw("created"));
    ASSERT_EQ(code.size(), room_code::kLength);
    for (const char c : code) EXPECT_NE(room_code::kAlphabet.find(c), std::string_view::npos);
    EXPECT_FALSE(host.client.room()->visible);
    // Making it visible does not put it up for random joins either.
    host.client.setRoomVisible(true);
    // Ten steps of 5 ms let the change reach the server before the stranger looks for a room.
    lab.run(milliseconds(50));

    Device& stranger = lab.connected("stranger");
    stranger.client.joinRandomRoom();
    ASSERT_TRUE(lab.runUntil([&] { return stranger.events.saw("join random failed"); }));
    // The same search with leave to create must end in a new room, as the only other one is
    // private.
    stranger.client.joinRandomOrCreateRoom({4});
    ASSERT_TRUE(lab.runUntil([&] { return stranger.client.isInRoom(); }));
    EXPECT_TRUE(stranger.events.saw("created"));
    EXPECT_NE(stranger.client.room()->name, host.client.room()->name);
    EXPECT_EQ(stranger.client.room()->code, "") << "a room found at random has no code";

    // A space before, a tab after and all in lower case. The cast to unsigned char is needed
    // because std::tolower is undefined for negative values.
    std::string typed = " " + code + "\t";
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Device& friendOf = lab.connected("friend");
    EXPECT_EQ(tryCode(lab, friendOf, typed), "joined");
    EXPECT_EQ(friendOf.client.room()->name, host.client.room()->name);
    EXPECT_EQ(friendOf.client.room()->code, code) << "shown on the friend's screen too";
    EXPECT_TRUE(host.events.saw("entered 2"));
    EXPECT_FALSE(friendOf.client.isMasterClient());
    EXPECT_FALSE(lab.serverLog.contains(code)) << "codes stay out of the server's log";
}

TEST(PrivateRooms, AWrongFullStartedOrGoneRoomIsRefusedWithItsReason) {
    RoomLab lab;
    Device& host = lab.connected("host");
    Device& second = lab.connected("second");
    Device& late = lab.connected("late");
    Device& other = lab.connected("other", "1.0");
    const std::string code = privateRoomOf(lab, host, 2);
    // A well-formed code that differs from the drawn one even if the draw gave AAAAAA.
    const std::string wrong = code == "AAAAAA" ? "BBBBBB" : "AAAAAA";

    // Refused on the spot, without a try: what cannot be a code.
    for (const std::string_view bad : {"", "K7QX2", "K7QX2MM", "K7 QX2", "O0I1L5", "K7QX2\xC3"})
        EXPECT_EQ(tryCode(lab, late, bad), "bad value") << bad;
    // From here on late sends four tries, one fewer than the five quick ones an address is
    // allowed. More tries by it in this test could be answered with TooManyTries instead.
    EXPECT_EQ(tryCode(lab, late, wrong),
              refusal(msg::Failure::NoRoomWithCode, "No room with this code"));
    EXPECT_TRUE(late.client.isInLobby());
    EXPECT_EQ(tryCode(lab, other, code), refusal(msg::Failure::NoRoomWithCode,
                                                 "This room is for another version of the game"));
    ASSERT_EQ(tryCode(lab, second, code), "joined");
    EXPECT_EQ(tryCode(lab, late, code), refusal(msg::Failure::RoomFull, "This room is full"));

    // Frees a seat, so that the next refusal can come only from the room being closed, not from
    // its being full.
    second.client.leaveRoom();
    host.client.setRoomOpen(false);
    lab.run(milliseconds(50));
    EXPECT_EQ(tryCode(lab, late, code),
              refusal(msg::Failure::RoomClosed, "This room's match has begun"));
    // Once everyone has left, the code leads nowhere.
    host.client.leaveRoom();
    lab.run(milliseconds(50));
    EXPECT_EQ(tryCode(lab, late, code),
              refusal(msg::Failure::NoRoomWithCode, "No room with this code"));
}

// Five quick tries from one address, then one every two seconds, whatever the connection
// they come through; the right code past the allowance is refused as well.
TEST(PrivateRooms, TriesAreLimitedByAddressAcrossConnections) {
    RoomLab lab;
    OneAddress sameRouter(lab.network, "10.0.0.7");
    Device& host = lab.connected("host");
    const std::string code = privateRoomOf(lab, host);
    const std::string wrong = code == "AAAAAA" ? "BBBBBB" : "AAAAAA";
    const std::string noRoom = refusal(msg::Failure::NoRoomWithCode, "No room with this code");
    const std::string tooMany =
        refusal(msg::Failure::TooManyTries, "Too many tries, wait a moment");

    lab.devices.push_back(std::make_unique<Device>("guesser", lab.clock, sameRouter));
    Device& guesser = *lab.devices.back();
    lab.devices.push_back(std::make_unique<Device>("accomplice", lab.clock, sameRouter));
    Device& accomplice = *lab.devices.back();
    // Connected by hand because lab.connected() would give them the lab's own connector and not
    // the shared address.
    for (Device* d : {&guesser, &accomplice}) d->client.connect(ClientSettings{"", "brawl", "1.1"});
    ASSERT_TRUE(
        lab.runUntil([&] { return guesser.client.isInLobby() && accomplice.client.isInLobby(); }));

    // Three tries and two make five, which spends the shared allowance. The answers must come well
    // within two seconds of simulated time, or a try would be given back meanwhile.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tryCode(lab, guesser, wrong), noRoom) << i;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(tryCode(lab, accomplice, wrong), noRoom) << i;
    EXPECT_EQ(tryCode(lab, guesser, code), tooMany);
    EXPECT_EQ(tryCode(lab, accomplice, wrong), tooMany);
    // Another address has its own allowance.
    Device& friendOf = lab.connected("friend");
    EXPECT_EQ(tryCode(lab, friendOf, wrong), noRoom);

    // Two seconds give back one try, and the two refusals above cost nothing. The wrong code
    // spends that try, so the right one has to wait another two seconds.
    lab.run(seconds(2));
    EXPECT_EQ(tryCode(lab, guesser, wrong), noRoom);
    EXPECT_EQ(tryCode(lab, guesser, code), tooMany);
    lab.run(seconds(2));
    EXPECT_EQ(tryCode(lab, guesser, code), "joined");
}

// Scripted draws: the values given, then zeros.
room_code::RandomSource scripted(std::deque<std::uint32_t> values) {
    // The queue is shared so that copies of the source go on with one sequence. Both returns in
    // the lambda have to be std::uint32_t, or its return type could not be deduced.
    auto left = std::make_shared<std::deque<std::uint32_t>>(std::move(values));
    return [left] {
        if (left->empty()) return std::uint32_t{0};
        const std::uint32_t v = left->front();
        left->pop_front();
        return v;
    };
}

// The first check implies 31 signs: 1, 2 and 30 give B, C and 9, while 31, 32 and 61 wrap round to
// A, B and 9. As 2^32 leaves 4 over when divided by 31, the top four values would make the first
// four signs slightly likelier; 0xFFFFFFFF is one of them and yields no sign.
TEST(RoomCodes, DrawEvenlyFromTheAlphabetAndAFreshCodeIsDrawnAgainOnACollision) {
    // The top of the 32-bit range would favour the first signs: such draws are drawn again.
    EXPECT_EQ(room_code::draw(scripted({0xFFFFFFFFU, 1, 2, 30, 31, 32, 61})), "BC9AB9");
    std::set<std::string> seen;
    // With 31^6, about 887 million codes, even one repeat in 1000 draws is unlikely, so the bound
    // of 990 leaves ample room.
    for (int i = 0; i < 1000; ++i) seen.insert(room_code::draw(room_code::systemRandom));
    EXPECT_GT(seen.size(), 990U) << "codes from the system's source hardly ever repeat";

    // Six draws make a code: the first six zeros give AAAAAA, the next six give it again while it
    // is bound, and the ones give BBBBBB.
    PrivateRooms rooms(
        scripted({0, 0, 0, 0, 0, 0, /* the same again */ 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
    Room first("room-1", "pool", 4, true, false);
    rooms.bind(first, rooms.freshCode());
    EXPECT_EQ(first.code(), "AAAAAA");
    EXPECT_FALSE(first.joinable());
    EXPECT_EQ(rooms.freshCode(), "BBBBBB");
    // The address is compared: find returns the bound room itself, not a copy.
    EXPECT_EQ(rooms.find("AAAAAA"), &first);
    rooms.release(first);
    EXPECT_EQ(rooms.find("AAAAAA"), nullptr);

    PrivateRooms stuck([] { return std::uint32_t{0}; });
    Room only("room-2", "pool", 4, true, false);
    stuck.bind(only, stuck.freshCode());
    EXPECT_EQ(stuck.freshCode(), "") << "a source that repeats itself gives up, never loops";
}

TEST(RoomCodes, AddressesThatStoppedTryingAreForgotten) {
    CodeTries tries(0.5, 5.0);
    const TimePoint start{};
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(tries.take("10.0.0." + std::to_string(i), start));
    EXPECT_EQ(tries.tracked(), 100U);
    // At half a try a second, even an allowance of five that was used up is full again after 10 s.
    // At 11 s the hundred old entries hold nothing worth keeping, and this take leaves only its
    // own.
    EXPECT_TRUE(tries.take("10.0.1.1", start + seconds(11)));
    EXPECT_EQ(tries.tracked(), 1U);
}

}  // namespace
}  // namespace net::testing
