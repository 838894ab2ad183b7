// Writes seed sessions for fuzz_room_server into the folder given: scripts of packets from
// three peers (see fuzz_room_server.cpp for the layout) that play a short match.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "net/packet_codec.hpp"

namespace {

namespace msg = net::msg;

struct Script {
    std::vector<std::uint8_t> bytes;

    void add(int peer, const net::Message& message, bool unreliable = false) {
        std::vector<std::uint8_t> packet;
        net::WireWriter out(packet);
        net::encodeMessage(out, message);
        if (packet.size() > 255) return;
        bytes.push_back(static_cast<std::uint8_t>(peer | (unreliable ? 0x80 : 0)));
        bytes.push_back(static_cast<std::uint8_t>(packet.size()));
        bytes.insert(bytes.end(), packet.begin(), packet.end());
    }
};

std::vector<Script> scripts() {
    const net::Transform moved{{1.0F, 0.0F, 2.0F}, glm::quat(1, 0, 0, 0)};
    Script match;
    for (int peer = 0; peer < 3; ++peer)
        match.add(peer, msg::Hello{msg::kProtocolVersion, "brawl", "1.1", "p"});
    match.add(0, msg::CreateRoom{"", 4, true, true});
    match.add(1, msg::JoinRandom{});
    match.add(2, msg::JoinRandom{});
    match.add(0, msg::Spawn{0, "Fighter", {}, glm::quat(1, 0, 0, 0), {1001}, false, {}});
    match.add(0, msg::Spawn{0, "Bot", {}, glm::quat(1, 0, 0, 0), {1002, 1003}, true, {}});
    match.add(1, msg::Spawn{0, "Fighter", {}, glm::quat(1, 0, 0, 0), {2001}, false, {}});
    match.add(0, msg::Stream{1001, moved, {10.0F, std::int32_t{3}}}, true);
    match.add(1, msg::Stream{2001, moved, {}, true, 2}, true);
    match.add(1, msg::Rpc{0, 1001, "hitPlayerRPC", {std::int32_t{1}, std::int32_t{2001}}});
    match.add(0, msg::RoomFlags{false, false});
    match.add(0, msg::LoadScene{"Arena-2"});
    match.add(2, msg::SetNickname{"renamed"});
    match.add(1, msg::Destroy{2001});
    match.add(0, msg::LeaveRoom{});
    match.add(1, msg::DestroyAll{});
    match.add(2, msg::LeaveRoom{});

    Script refused;
    refused.add(0, msg::Hello{99, "brawl", "1.1", "old"});
    refused.add(1, msg::JoinRandom{});
    refused.add(2, msg::Hello{msg::kProtocolVersion, "brawl", "1.1", "p"});
    refused.add(2, msg::CreateRoom{"same", 2, true, true});
    refused.add(2, msg::CreateRoom{"same", 2, true, true});
    return {match, refused};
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
        if (!file) {
            std::fprintf(stderr, "seed_sessions: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
