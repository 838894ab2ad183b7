/*
 * Decodes primitive values from a byte span with a sticky error. The first failure stays in
 * status_ and later reads return false without consuming anything, so a caller may chain reads and
 * check once. Output parameters are written only on success, though a failed read may already have
 * moved the offset.
 */
#include "net/wire_reader.hpp"

#include <cmath>
#include <cstring>

namespace net {

// Keeps the first cause, and returns false so that callers can fail and return in one statement.
bool WireReader::fail(Status status) {
    if (status_ == Status::Ok) status_ = status;
    return false;
}

bool WireReader::u8(std::uint8_t& out) {
    if (!ok()) return false;
    if (remaining() < 1) return fail(Status::Truncated);
    out = bytes_[offset_++];
    return true;
}

bool WireReader::boolean(bool& out) {
    std::uint8_t raw = 0;
    if (!u8(raw)) return false;
    if (raw > 1) return fail(Status::BadValue);
    out = raw == 1;
    return true;
}

bool WireReader::varuint(std::uint32_t& out) {
    if (!ok()) return false;
    std::uint32_t value = 0;
    // Seven bits per byte, lowest first: 0xAC 0x02 gives 44 + (2 << 7) = 300.
    for (int shift = 0; shift < 35; shift += 7) {
        if (remaining() < 1) return fail(Status::Truncated);
        const std::uint8_t byte = bytes_[offset_++];
        // The fifth byte may only carry the top four bits of a 32-bit value.
        if (shift == 28 && byte > 0x0F) return fail(Status::Overflow);
        value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            out = value;
            return true;
        }
    }
    return fail(Status::Overflow);
}

bool WireReader::varint(std::int32_t& out) {
    std::uint32_t raw = 0;
    if (!varuint(raw)) return false;
    out = unzigzag(raw);
    return true;
}

bool WireReader::f32(float& out) {
    if (!ok()) return false;
    if (remaining() < sizeof(float)) return fail(Status::Truncated);
    float value = 0;
    std::memcpy(&value, bytes_.data() + offset_, sizeof(float));
    // NaN and infinity are refused before the offset moves.
    if (!std::isfinite(value)) return fail(Status::BadValue);
    offset_ += sizeof(float);
    out = value;
    return true;
}

bool WireReader::count(std::uint32_t& out, std::uint32_t limit) {
    std::uint32_t value = 0;
    if (!varuint(value)) return false;
    // The limit itself is still accepted.
    if (value > limit) return fail(Status::LimitExceeded);
    out = value;
    return true;
}

bool WireReader::bytes(std::span<const std::uint8_t>& out, std::size_t count) {
    if (!ok()) return false;
    if (remaining() < count) return fail(Status::Truncated);
    // A view into the reader's input, not a copy, so it must not outlive that buffer.
    out = bytes_.subspan(offset_, count);
    offset_ += count;
    return true;
}

bool WireReader::string(std::string& out, std::size_t maxLength) {
    std::uint32_t length = 0;
    if (!varuint(length)) return false;
    // Checked before any text is copied, so a false length cannot trigger a large allocation.
    if (length > maxLength) return fail(Status::LimitExceeded);
    std::span<const std::uint8_t> raw;
    if (!bytes(raw, length)) return false;
    out.assign(reinterpret_cast<const char*>(raw.data()), raw.size());
    return true;
}

}  // namespace net
