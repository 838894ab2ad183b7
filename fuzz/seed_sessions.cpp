// Writes seed sessions for fuzz_room_server into the folder given: scripts of packets and link
// events from three peers (see fuzz_room_server.cpp for the layout) that play short matches.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "net/packet_codec.hpp"

namespace {

namespace msg = net::msg;

// Builds one session as a run of records; each method appends one whole record, so the order of
// calls is the order of play. The peer is put into the head byte unmasked and must be 0 to 2: 3
// would fold back onto slot 0, and 4 or more would spill into the bits that carry other meanings.
struct Script {
    std::vector<std::uint8_t> bytes;

    // Wraps a single message in a packet of its own, so each call costs the server one packet and
    // one step.
    void add(int peer, const net::Message& message, bool unreliable = false) {
        std::vector<std::uint8_t> packet;
        net::WireWriter out(packet);
        net::encodeMessage(out, message);
        raw(peer, packet, unreliable);
    }
    // Leaves bits 4-6 at zero, which marks a packet. The length goes low byte first: 5000 is
    // 0x1388 and is written as 0x88, 0x13. A packet must stay within 65535 bytes, because a longer
    // one would have its length cut while its bytes were still appended, and the reader would take
    // the remainder for new records.
    void raw(int peer, const std::vector<std::uint8_t>& packet, bool unreliable = false) {
        bytes.push_back(static_cast<std::uint8_t>(peer | (unreliable ? 0x80 : 0)));
        bytes.push_back(static_cast<std::uint8_t>(packet.size() & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(packet.size() >> 8));
        bytes.insert(bytes.end(), packet.begin(), packet.end());
    }
    // 0x40 puts 4 into bits 4-6 and 0x04 selects the timeout, so leave(1, true) writes 0x45.
    void leave(int peer, bool timeout = false) {
        bytes.push_back(static_cast<std::uint8_t>(peer | 0x40 | (timeout ? 0x04 : 0)));
    }
    // 0x50 puts 5 into bits 4-6. The slot gets a new peer id, so a script that wants to go on
    // playing there has to send Hello again.
    void rejoin(int peer) { bytes.push_back(static_cast<std::uint8_t>(peer | 0x50)); }
    // The head byte names no slot, as the clock is shared by all peers. One byte holds the time,
    // so a single wait reaches 25.5 seconds at most.
    void wait(std::uint8_t tenthsOfASecond) {
        bytes.push_back(0x60);
        bytes.push_back(tenthsOfASecond);
    }
};

std::vector<Script> scripts() {
    const net::Transform moved{{1.0F, 0.0F, 2.0F}, glm::quat(1, 0, 0, 0)};
    Script match;
    for (int peer = 0; peer < 3; ++peer)
        match.add(peer, msg::Hello{msg::kProtocolVersion, "brawl", "1.1", "p"});
    // The room is created before the other two slots ask for a random one, so there is a room for
    // them to find.
    match.add(0, msg::CreateRoom{"", 4, true, true});
    match.add(1, msg::JoinRandom{});
    match.add(2, msg::JoinRandomOrCreate{4, true, true});
    match.add(0, msg::Spawn{0, "Fighter", {}, glm::quat(1, 0, 0, 0), {1001}, false, {}});
    match.add(0, msg::Spawn{0, "Bot", {}, glm::quat(1, 0, 0, 0), {1002, 1003}, true, {}});
    match.add(1, msg::Spawn{0, "Fighter", {}, glm::quat(1, 0, 0, 0), {2001}, false, {}});
    // Both streams set bit 7 of the head byte and so arrive on the unreliable channel; the rest of
    // the session is reliable.
    match.add(0, msg::Stream{1001, moved, {10.0F, std::int32_t{3}}}, true);
    match.add(1, msg::Stream{2001, moved, {}, true, 2}, true);
    match.add(1, msg::Rpc{0, 1001, "hitPlayerRPC", {std::int32_t{1}, std::int32_t{2001}}});
    match.add(0, msg::RoomFlags{false, false});
    match.add(0, msg::LoadScene{"Arena-2"});
    match.add(2, msg::SetNickname{"renamed"});
    match.add(1, msg::Destroy{2001});
    // Slot 0 made the room and leaves it first, so the DestroyAll from slot 1 arrives after the
    // creator has gone.
    match.add(0, msg::LeaveRoom{});
    match.add(1, msg::DestroyAll{});
    match.add(2, msg::LeaveRoom{});

    // Members leave and come back mid-match, a large record and an oversized packet arrive,
    // and a peer that says nothing is let go.
    Script churn;
    for (int peer = 0; peer < 3; ++peer)
        churn.add(peer, msg::Hello{msg::kProtocolVersion, "brawl", "1.1", "p"});
    churn.add(0, msg::CreateRoom{"", 4, true, true});
    churn.add(1, msg::JoinRandom{});
    churn.add(0, msg::Spawn{0, "Fighter", {}, glm::quat(1, 0, 0, 0), {1001}, false, {}});
    // The 600 characters push the packet past 255 bytes, so the high byte of its length is used as
    // well.
    churn.add(1, msg::Rpc{0, 1001, "say", {std::string(600, 'x')}});
    churn.leave(0);
    churn.add(1, msg::Rpc{0, 1001, "say", {std::string("after")}});
    churn.rejoin(0);
    churn.add(0, msg::Hello{msg::kProtocolVersion, "brawl", "1.1", "back"});
    churn.add(0, msg::JoinRandom{});
    churn.leave(1, true);
    churn.raw(2, std::vector<std::uint8_t>(5000, 0x12));
    churn.rejoin(2);
    // Slot 2 has just connected anew and sent nothing when the clock jumps by 60 times 100 ms,
    // which is 6 seconds.
    churn.wait(60);

    // A member's link times out: its seat waits, what it misses is held, a stranger's rejoin
    // with a guessed secret is refused, and the window ends.
    Script away;
    for (int peer = 0; peer < 3; ++peer)
        away.add(peer, msg::Hello{msg::kProtocolVersion, "brawl", "1.1", "p"});
    away.add(0, msg::CreateRoom{"r", 4, true, true});
    away.add(1, msg::JoinRandom{});
    away.add(1, msg::Spawn{0, "Fighter", {}, glm::quat(1, 0, 0, 0), {2001}, false, {}});
    away.leave(0, true);
    away.add(1, msg::Rpc{0, 2001, "say", {std::string(300, 'x')}});
    away.add(2, msg::Rejoin{"r", 1, std::string(32, '0'), 0});
    away.add(2, msg::Rejoin{"nowhere", 1, "", 7});
    // Moves the clock by 25 seconds in one record, close to the most that one byte can ask for.
    away.wait(250);

    Script refused;
    // Three ways to go wrong, one after another: a Hello with another protocol version, a join
    // from a slot that has sent no Hello, and the same room name asked for twice by one peer.
    refused.add(0, msg::Hello{99, "brawl", "1.1", "old"});
    refused.add(1, msg::JoinRandom{});
    refused.add(2, msg::Hello{msg::kProtocolVersion, "brawl", "1.1", "p"});
    refused.add(2, msg::CreateRoom{"same", 2, true, true});
    refused.add(2, msg::CreateRoom{"same", 2, true, true});

    // A private room, guesses at its code past the allowance, and a random join beside it.
    Script friends;
    for (int peer = 0; peer < 3; ++peer)
        friends.add(peer, msg::Hello{msg::kProtocolVersion, "brawl", "1.1", "p"});
    friends.add(0, msg::CreatePrivateRoom{4});
    // Six guesses from the same slot, each its own packet; among them are one with spaces and
    // small letters and one a character short.
    for (const char* guess : {"AAAAAA", " bbbbbb ", "K7QX2", "CCCCCC", "DDDDDD", "EEEEEE"})
        friends.add(1, msg::JoinRoomByCode{guess});
    friends.add(2, msg::JoinRandomOrCreate{4, true, true});
    friends.add(0, msg::RoomFlags{true, true});
    friends.add(0, msg::LeaveRoom{});
    // The position here gives the file number: match is session-0, refused session-1, churn
    // session-2, away session-3 and friends session-4.
    return {match, refused, churn, away, friends};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_sessions FOLDER\n");
        return 2;
    }
    int index = 0;
    for (const Script& script : scripts()) {
        const std::string path = std::string(argv[1]) + "/session-" + std::to_string(index++);
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(script.bytes.data()),
                   static_cast<std::streamsize>(script.bytes.size()));
        // Tested after the write, so a file that could not be opened is reported here too.
        if (!file) {
            std::fprintf(stderr, "seed_sessions: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
