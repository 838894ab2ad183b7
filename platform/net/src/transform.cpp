/*
 * Writes a transform as three position floats plus a rotation squeezed into three 16-bit integers,
 * and reads it back. The quaternion's largest component is left out; its index travels in
 * `flagBits`, which the caller must carry to the reader, and the unit length gives its value back.
 */
#include "net/transform_codec.hpp"

#include <cmath>
#include <cstdint>

namespace net {

namespace {

constexpr float kComponentRange = 0.70710678F;  // no dropped-out component exceeds 1/sqrt(2)
// Maps the component range onto ±32767: 0.5 packs to 23170 and reads back as about 0.500005.
constexpr float kScale = 32767.0F / kComponentRange;

std::int16_t packComponent(float value) {
    // Rounding can leave a component just past the range, which would overflow 16 bits. `fmin` and
    // `fmax` also return the other operand for a NaN, so `lround` gets a finite number.
    const float clamped = std::fmax(-kComponentRange, std::fmin(kComponentRange, value));
    return static_cast<std::int16_t>(std::lround(clamped * kScale));
}

void writeInt16(WireWriter& out, std::int16_t value) {
    // Going through the unsigned type makes the shift well defined for negatives; the low byte
    // goes first, as `readInt16` expects.
    const auto raw = static_cast<std::uint16_t>(value);
    out.u8(static_cast<std::uint8_t>(raw & 0xFF));
    out.u8(static_cast<std::uint8_t>(raw >> 8));
}

bool readInt16(WireReader& in, std::int16_t& out) {
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    if (!in.u8(low) || !in.u8(high)) return false;
    out = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    return true;
}

}  // namespace

void writeTransform(WireWriter& out, const Transform& transform, std::uint8_t& flagBits) {
    for (int i = 0; i < 3; ++i) out.f32(transform.position[i]);
    // The reader rebuilds the missing component from a length of one, so any other length would
    // decode to a different rotation.
    glm::quat q = glm::normalize(transform.rotation);
    int largest = 0;
    for (int i = 1; i < 4; ++i) {
        if (std::fabs(q[i]) > std::fabs(q[largest])) largest = i;
    }
    // q and -q are the same rotation: make the dropped component positive.
    if (q[largest] < 0) q = -q;
    for (int i = 0; i < 4; ++i) {
        if (i != largest) writeInt16(out, packComponent(q[i]));
    }
    flagBits = static_cast<std::uint8_t>(largest);
}

bool readTransform(WireReader& in, std::uint8_t flagBits, Transform& out) {
    Transform t;
    for (int i = 0; i < 3; ++i) {
        if (!in.f32(t.position[i])) return false;
    }
    // The mask keeps the index within 0 to 3 whatever the other flag bits hold.
    const int largest = flagBits & 0x3;
    float sumOfSquares = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == largest) continue;
        std::int16_t packed = 0;
        if (!readInt16(in, packed)) return false;
        t.rotation[i] = static_cast<float>(packed) / kScale;
        sumOfSquares += t.rotation[i] * t.rotation[i];
    }
    // Three received values near the limit can have squares adding up to 1.5; clamping at zero
    // avoids the root of a negative, and the normalisation that follows restores unit length.
    t.rotation[largest] = std::sqrt(std::fmax(0.0F, 1.0F - sumOfSquares));
    t.rotation = glm::normalize(t.rotation);
    // Assigned last, so a read that fails midway leaves `out` untouched, though the reader may
    // have advanced.
    out = t;
    return true;
}

}  // namespace net
