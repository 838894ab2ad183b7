// What the server and the client do with peers and text that cannot be trusted: names that
// are not clean UTF-8, many connections from one address, and traffic that would grow a log.
#include <gtest/gtest.h>

#include "net/untrusted_text.hpp"
#include "rogue_client.hpp"
#include "room_lab.hpp"

namespace net::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// U+FFFD, the Unicode replacement character, as its three UTF-8 bytes.
const std::string kReplacement = "\xEF\xBF\xBD";

// One input with what three functions must make of it: `fault` from textFault, empty when the text
// is clean, `cleaned` from cleanText and `logged` from escaped.
struct TextCase {
    std::string text;
    std::string_view fault;
    std::string cleaned;
    std::string logged;
};

TEST(UntrustedText, InvalidUtf8AndControlsAreFoundReplacedAndEscaped) {
    // Invalid input costs one replacement per byte, so the three bytes of the surrogate give
    // three. A well-formed but forbidden character costs one in total, as the two bytes of the C1
    // control show. Escaping works on bytes in both cases, and doubles a plain backslash so that
    // it can't be taken for an escape. The text with a NUL needs its explicit length of 3, or it
    // would end after the "a".
    const std::vector<TextCase> cases = {
        {"Ann", "", "Ann", "Ann"},
        {"Zo\xC3\xAB \xE2\x98\x83", "", "Zo\xC3\xAB \xE2\x98\x83", "Zo\xC3\xAB \xE2\x98\x83"},
        {"a\\b", "", "a\\b", "a\\\\b"},
        {"\xFF", "is not valid UTF-8", kReplacement, "\\xFF"},
        {"a\x1B[31m", "holds a control character", "a" + kReplacement + "[31m", "a\\x1B[31m"},
        {std::string("a\0b", 3), "holds a control character", "a" + kReplacement + "b", "a\\x00b"},
        {"\xC0\xAF", "is not valid UTF-8", kReplacement + kReplacement, "\\xC0\\xAF"},  // overlong
        {"\xED\xA0\x80", "is not valid UTF-8", kReplacement + kReplacement + kReplacement,
         "\\xED\\xA0\\x80"},  // a surrogate
        {"ab\xE2\x98", "is not valid UTF-8", "ab" + kReplacement + kReplacement,
         "ab\\xE2\\x98"},  // cut short
        {"\xE2\x80\xAE"
         "evil",
         "holds a control character", kReplacement + "evil",
         "\\xE2\\x80\\xAEevil"},  // right-to-left override
        {"\xC2\x85", "holds a control character", kReplacement, "\\xC2\\x85"},  // C1
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(escaped(c.text));
        EXPECT_EQ(textFault(c.text), c.fault);
        EXPECT_EQ(cleanText(c.text), c.cleaned);
        EXPECT_EQ(escaped(c.text), c.logged);
    }
    // Twenty two-byte characters make 40 bytes. A limit of 33 falls inside the seventeenth, so
    // sixteen whole ones remain, 32 bytes.
    std::string accents;
    for (int i = 0; i < 20; ++i) accents += "\xC3\xA9";
    EXPECT_EQ(cleanName(accents, 33), accents.substr(0, 32)) << "cut on a character boundary";
}

// A rogue that speaks the protocol by hand from `from`.
struct Rogue {
    RogueClient client;
    Rogue(RoomLab& lab, const std::string& from) : client(lab.network.connect("server", from)) {
        lab.pollers.push_back([this] { client.poll(); });
    }
};

TEST(UntrustedNames, TheServerRefusesANicknameThatIsNotCleanAndSaysWhy) {
    RoomLab lab;
    // The first name carries a terminal escape sequence that sets the window title; the second has
    // a lead byte followed by "(" where a continuation byte belongs. They cover both faults,
    // control character and invalid UTF-8.
    for (const std::string& name : {std::string("a\x1B]0;owned\x07"), std::string("\xC3(")}) {
        SCOPED_TRACE(escaped(name));
        Rogue rogue(lab, "");
        ASSERT_TRUE(lab.runUntil([&] { return rogue.client.up; }));
        rogue.client.send(msg::Hello{msg::kProtocolVersion, "brawl", "1.1", name});
        ASSERT_TRUE(lab.runUntil([&] { return rogue.client.last<msg::Refused>() != nullptr; }));
        const auto* refused = rogue.client.last<msg::Refused>();
        EXPECT_EQ(refused->code, msg::Failure::BadRequest);
        // The reason is textFault's own wording after a fixed prefix: the second name gives "the
        // nickname is not valid UTF-8".
        EXPECT_EQ(refused->message, "the nickname " + std::string(textFault(name)));
        lab.run(milliseconds(50));
    }
    // The refusals above may be logged with the name in them, so no line held by the sink may
    // contain the escape byte itself.
    for (const std::string& line : lab.serverLog.sink->last_formatted())
        EXPECT_EQ(line.find('\x1B'), std::string::npos) << "raw escape in: " << escaped(line);
}

TEST(UntrustedNames, ARenameThatIsNotCleanIsRefusedAndRoomNamesAreLoggedEscaped) {
    RoomLab lab;
    Device& a = lab.connected("a");
    Rogue rogue(lab, "");
    ASSERT_TRUE(lab.runUntil([&] { return rogue.client.up; }));
    rogue.client.send(msg::Hello{msg::kProtocolVersion, "brawl", "1.1", "rogue"});
    // Unlike a nickname, a room name with a control character is accepted; the protection is that
    // it is escaped when logged.
    rogue.client.send(msg::CreateRoom{"room\x1B[2J", 4, true, true});
    ASSERT_TRUE(lab.runUntil([&] { return rogue.client.last<msg::RoomJoined>() != nullptr; }));
    // The rogue's room is the only one, so a random join puts both in it and lets `a` observe the
    // rogue's nickname.
    a.client.joinRandomRoom();
    ASSERT_TRUE(lab.runUntil([&] { return a.client.isInRoom(); }));

    rogue.client.send(msg::SetNickname{"\x1B[2Jgone"});
    // The test waits a fixed time here because it looks for a change that must not happen, and
    // there is no condition to run until.
    lab.run(milliseconds(100));
    for (const Player& p : a.client.players())
        if (!p.isLocal) {
            EXPECT_EQ(p.nickname, "rogue");
        }
    EXPECT_TRUE(lab.serverLog.contains("renaming refused: the nickname holds a control character"));
    EXPECT_TRUE(lab.serverLog.contains("room 'room\\x1B[2J' created"));
}

TEST(UntrustedNames, TheClientMendsItsOwnNicknameWhereverItCameFrom) {
    RoomLab lab;
    Device& a = lab.add("a");
    // The client replaces what the server would refuse: the invalid byte and the control character
    // each become one replacement. Reaching the lobby then shows that the mended name passes the
    // server's check.
    a.client.setNickname("Ann\xFF\x1B");
    EXPECT_EQ(a.client.nickname(), "Ann" + kReplacement + kReplacement);
    ASSERT_TRUE(lab.runUntil([&] { return a.client.isInLobby(); })) << "the server admits it";
}

TEST(PeersPerAddress, OneAddressCannotTakeEverySlotAndIsToldWhy) {
    ServerConfig config;
    config.limits.maxPeersPerAddress = 3;
    RoomLab lab(config);
    // Held by pointer because each Rogue's poller captured its `this`, which must not move when
    // the vector grows.
    std::vector<std::unique_ptr<Rogue>> swarm;
    for (int i = 0; i < 8; ++i) swarm.push_back(std::make_unique<Rogue>(lab, "10.0.0.9"));
    // Short of the 5000 ms allowed for a hello, so the three that were let in still hold their
    // sessions although they have said nothing.
    lab.run(milliseconds(200));
    int refused = 0;
    for (const auto& r : swarm) {
        const auto* m = r->client.last<msg::Refused>();
        // A peer that was let in has received no refusal; with a limit of 3, eight connections
        // leave five that have.
        if (m == nullptr) continue;
        ++refused;
        EXPECT_EQ(m->code, msg::Failure::ServerFull);
        EXPECT_EQ(m->message, "the server is full: too many connections from your address");
    }
    EXPECT_EQ(refused, 5);
    EXPECT_EQ(lab.server.stats().sessions, 3U);
    EXPECT_EQ(lab.serverLog.count("beyond 3 connections from one address"), 1U)
        << "one line for all of them";
    // Another address still gets in, and a slot of the first address frees when it is let go.
    Device& honest = lab.connected("honest");
    EXPECT_TRUE(honest.client.isInLobby());
}

TEST(PeersPerAddress, SilentNewcomersAreLetGoWithOneLineForAll) {
    RoomLab lab;
    std::vector<std::unique_ptr<Rogue>> silent;
    // A different address for each, so that the limit per address plays no part and only the
    // missing hello can end these sessions.
    for (int i = 0; i < 50; ++i)
        silent.push_back(std::make_unique<Rogue>(lab, "10.0.0." + std::to_string(i)));
    // One second past the hello deadline of 5000 ms.
    lab.run(seconds(6));
    EXPECT_EQ(lab.server.stats().sessions, 0U);
    EXPECT_EQ(lab.serverLog.count("said no hello"), 1U);
    EXPECT_TRUE(lab.serverLog.contains("turned away: 50 peers that said no hello within 5000 ms"));
}

TEST(LogGrowth, ConnectionLinesOfManyPeersAreRateLimited) {
    RoomLab lab;
    std::vector<std::unique_ptr<Rogue>> crowd;
    for (int i = 0; i < 600; ++i) {
        crowd.push_back(std::make_unique<Rogue>(lab, "10.1.0." + std::to_string(i)));
        crowd.back()->client.send(msg::Hello{msg::kProtocolVersion, "brawl", "1.1", "x"});
    }
    lab.run(milliseconds(500));
    ASSERT_EQ(lab.server.stats().sessions, 600U);
    EXPECT_LT(lab.serverLog.written(), 300U) << "600 hellos, each a line before";
    // Time passes and then one more device connects, which gives the limited log an occasion to
    // say how many lines it held back.
    lab.run(seconds(2));
    Device& late = lab.connected("late");
    EXPECT_TRUE(late.client.isInLobby());
    EXPECT_TRUE(lab.serverLog.contains("more since the last line"));
}

TEST(LogGrowth, ARoomMateSendingJunkRpcsCostsTheClientAFewLinesASecond) {
    RoomLab lab;
    Device& a = lab.connected("a");
    lab.gather(a, {});
    const ViewId view = a.client.spawn({.templateName = "Fighter"})->root();
    Rogue rogue(lab, "");
    ASSERT_TRUE(lab.runUntil([&] { return rogue.client.up; }));
    rogue.client.send(msg::Hello{msg::kProtocolVersion, "brawl", "1.1", "rogue"});
    rogue.client.send(msg::JoinRandom{});
    ASSERT_TRUE(lab.runUntil([&] { return rogue.client.last<msg::RoomJoined>() != nullptr; }));
    // Taken after the join, so that the lines of connecting and joining don't count towards the
    // limit below.
    const std::size_t before = a.log.written();
    for (int tick = 0; tick < 200; ++tick) {  // two seconds of junk, 300 a second
        for (int i = 0; i < 3; ++i) rogue.client.send(msg::Rpc{0, view, "junk", {}});
        lab.step(milliseconds(10));
    }
    lab.run(milliseconds(100));
    const std::size_t lines = a.log.written() - before;
    // 600 junk calls arrive over two seconds. The lower bound proves that they reached the client
    // and were logged; the upper one leaves a little room over ten plus two.
    EXPECT_GE(lines, 10U);
    EXPECT_LE(lines, 14U) << "a burst of ten, then one a second";
    EXPECT_TRUE(a.log.contains("more since the last line"));
}

}  // namespace
}  // namespace net::testing
