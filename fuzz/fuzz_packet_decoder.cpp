// Arbitrary bytes into the packet decoder, as a server or client receives them: it must never
// crash, read out of bounds or allocate without bound, and what it accepts must encode into a
// packet it accepts again, message for message.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/packet_codec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const net::PacketLimits limits;
    std::vector<net::DecodedMessage> decoded;
    if (net::decodePacket(std::span(data, size), limits, decoded) != net::Status::Ok) return 0;

    std::vector<std::uint8_t> again;
    net::WireWriter out(again);
    for (const net::DecodedMessage& d : decoded) net::encodeMessage(out, d.message);
    std::vector<net::DecodedMessage> redecoded;
    if (net::decodePacket(again, limits, redecoded) != net::Status::Ok) __builtin_trap();
    if (redecoded.size() != decoded.size()) __builtin_trap();
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (redecoded[i].message.index() != decoded[i].message.index()) __builtin_trap();
    }
    return 0;
}
