// Writes seed packets for fuzz_packet_decoder into the folder given: one file per kind of
// message a session sees, and a few packets of several messages as the outboxes pack them.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "net/packet_codec.hpp"

namespace {

using net::Message;
namespace msg = net::msg;

// Builds a large value for the Stream seed below: 283 entries, of which the first 83 are filled
// and the last 200 stay 0. Every third entry from 0 is -1, the others cycle through seven ids: i =
// 1 gives 2001, i = 2 gives 3001, i = 3 gives -1 and i = 7 gives 1001.
std::vector<std::int32_t> registry() {
    std::vector<std::int32_t> slots(283, 0);
    for (std::size_t i = 0; i < 83; ++i) slots[i] = i % 3 == 0 ? -1 : 1001 + (i % 7) * 1000;
    return slots;
}

// Each inner list becomes one packet and so one file, and its position gives the file its number.
// A new packet added at the end leaves the names of the existing seeds as they are; one put in the
// middle shifts all that follow.
std::vector<std::vector<Message>> seedPackets() {
    const net::Transform moved{{1.5F, 0.0F, -2.25F}, glm::quat(0.92F, 0.0F, 0.38F, 0.0F)};
    return {
        {msg::Hello{msg::kProtocolVersion, "brawl", "1.1", "player"}},
        {msg::Welcome{}, msg::Refused{msg::Failure::ServerFull, "the server is full"}},
        {msg::SetNickname{"name"}, msg::JoinRandom{}, msg::CreateRoom{"", 4, true, true}},
        {msg::JoinFailed{msg::Operation::JoinRandom, msg::Failure::NoMatchFound, "No match"}},
        {msg::RoomJoined{"room-1", 2, 1, 4, true, true, {{1, "a"}, {2, "b"}}, "Arena-3"}},
        {msg::PlayerEntered{{3, "c"}}, msg::PlayerLeft{1}, msg::MasterSwitched{2},
         msg::PlayerRenamed{{2, "bee"}}, msg::RoomFlags{false, false}},
        {msg::Spawn{1,
                    "Fighter",
                    {1, 2, 3},
                    glm::quat(1, 0, 0, 0),
                    {1001, 1002},
                    true,
                    {std::int32_t{7}, std::string("data")}}},
        {msg::Destroy{1001}, msg::DestroyAll{}, msg::LeaveRoom{}, msg::RoomLeft{}},
        {msg::Rpc{1, 1001, "hitPlayerRPC", {std::int32_t{3}, std::int32_t{2001}}},
         msg::Rpc{1, 7, "launch", {std::uint8_t{4}}}},
        {msg::Rpc{2,
                  2001,
                  "everything",
                  {std::int32_t{-70000}, std::uint8_t{255}, true, 0.5F, std::string("text"),
                   std::vector<std::int32_t>{1, 1, 1, 5, 0, 0}, glm::vec3(1, 2, 3),
                   glm::quat(0.5F, 0.5F, 0.5F, 0.5F)}}},
        {msg::Stream{1001, moved, {10.0F, 12.0F, false, std::int32_t{0}, true}},
         msg::Stream{5, std::nullopt, {registry()}, false, 3},
         msg::Stream{1002, moved, {}, true, 9}},
        {msg::LoadScene{"Match-Room for 1"}},
        {msg::JoinRandomOrCreate{4, true, true},
         msg::JoinFailed{msg::Operation::JoinRandomOrCreate, msg::Failure::TooManyRooms, "Too"},
         msg::RoomJoined{"room-2", 1, 1, 4, true, true, {{1, "a"}}, "", true}},
        {msg::ServiceRequest{
             1, "leaderboard.report", {std::string("brawl.classic"), std::int32_t{144}}},
         msg::ServiceReply{
             1,
             true,
             "",
             {std::vector<std::int32_t>{210, 144}, std::string("Ann"), std::string("Ben")}},
         msg::ServiceReply{2, false, "no such service", {}}},
        {msg::StreamPhase{42'000}},
        {msg::CreatePrivateRoom{4}, msg::RoomCode{"K7QX2M"},
         msg::RoomJoined{"room-3", 1, 1, 4, true, false, {{1, "a"}}, "", true}},
        {msg::JoinRoomByCode{" k7qx2m "},
         msg::JoinFailed{msg::Operation::JoinRoomByCode, msg::Failure::TooManyTries, "Too"}},
    };
}

}  // namespace

// Returns 2 for a wrong command line and 1 at the first file that cannot be written; files written
// before that one stay in the folder.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_packets FOLDER\n");
        return 2;
    }
    int index = 0;
    for (const std::vector<Message>& packet : seedPackets()) {
        std::vector<std::uint8_t> bytes;
        net::WireWriter out(bytes);
        // One writer serves the whole packet, so its messages land back to back in a single
        // buffer, in list order.
        for (const Message& m : packet) net::encodeMessage(out, m);
        // The folder has to exist already, since opening an output stream creates the file but no
        // directories.
        const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(index++);
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // A failed open leaves the stream in a failed state and the write then does nothing, so
        // this single test after the write also covers a missing folder.
        if (!file) {
            std::fprintf(stderr, "seed_packets: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
