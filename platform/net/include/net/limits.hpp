#pragma once

#include <cstddef>
#include <cstdint>

// The bounds of the room protocol that a server's configuration names. The wire format itself
// is the library's own business.
namespace net {

namespace msg {
// Bytes of a nickname (UTF-8); longer ones are cut by the client and refused by the server.
constexpr std::size_t kMaxNicknameLength = 32;
// The largest packet a server takes by default; a client never queues a bigger message.
constexpr std::size_t kMaxPacketBytes = 4096;
}  // namespace msg

// Bounds that decoded values must respect; they cap what one packet can make a peer allocate.
struct ValueLimits {
    std::uint32_t maxStringLength = 512;
    std::uint32_t maxArrayLength = 1024;
    std::uint32_t maxValues = 64;  // per list (RPC arguments, one stream record, spawn data)
};

struct PacketLimits {
    ValueLimits values;
    std::uint32_t maxNameLength = 64;  // names, ids, versions, templates, methods, scenes
    std::uint32_t maxMessages = 512;   // per packet
    std::uint32_t maxViewsPerSpawn = 32;
    std::uint32_t maxPlayers = 255;
};

}  // namespace net
