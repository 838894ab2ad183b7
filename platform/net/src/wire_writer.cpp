/*
 * Appends primitive values to a byte buffer in the layout WireReader decodes.
 */
#include "net/wire_writer.hpp"

#include <bit>
#include <cstring>

namespace net {

// f32 copies a float's bytes as they lie in memory, so the host order has to be the wire order.
static_assert(std::endian::native == std::endian::little, "the wire format is little-endian");

void WireWriter::varuint(std::uint32_t value) {
    while (value >= 0x80) {
        // The high bit says more bytes follow: 300 becomes 0xAC, then 0x02.
        out_.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(value));
}

void WireWriter::varint(std::int32_t value) {
    // Zigzag keeps small negatives short: -1 becomes 1, a single byte.
    varuint(zigzag(value));
}

void WireWriter::f32(float value) {
    std::uint8_t raw[sizeof(float)];
    std::memcpy(raw, &value, sizeof(float));
    out_.insert(out_.end(), raw, raw + sizeof(float));
}

void WireWriter::bytes(std::span<const std::uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void WireWriter::string(std::string_view text) {
    varuint(static_cast<std::uint32_t>(text.size()));
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    out_.insert(out_.end(), data, data + text.size());
}

}  // namespace net
