/*
 * Encodes a Value as a one-byte tag plus payload and decodes it again. Booleans and small ints fit
 * in the tag itself. Writing visits the active alternative, while reading switches on the tag and
 * must consume exactly what the matching ValueWriter overload produced, so the two sides have to
 * change together. Lists put a count in front. A failed read returns false at once and leaves the
 * reason in the reader.
 */
#include "net/value_codec.hpp"

#include "net/int_array_codec.hpp"

namespace net {

namespace {

// Both ends must agree on these numbers. A new tag has to stay outside 0x10..0x3F, because
// readValue takes that range as ints before it reaches its switch.
enum Tag : std::uint8_t {
    kFalse = 0x00,
    kTrue = 0x01,
    kInt = 0x02,
    kByte = 0x03,
    kFloat = 0x04,
    kString = 0x05,
    kIntArray = 0x06,
    kVector3 = 0x07,
    kQuaternion = 0x08,
    // Tags kSmallIntFirst..kSmallIntLast carry the int (tag - kSmallIntZero) themselves.
    kSmallIntFirst = 0x10,
    kSmallIntZero = 0x20,
    kSmallIntLast = 0x3F,
};

// 0x10 - 0x20 gives -16 and 0x3F - 0x20 gives 31, both inclusive.
constexpr std::int32_t kSmallIntMin = kSmallIntFirst - kSmallIntZero;
constexpr std::int32_t kSmallIntMax = kSmallIntLast - kSmallIntZero;

struct ValueWriter {
    WireWriter& out;

    void operator()(std::int32_t v) const {
        if (v >= kSmallIntMin && v <= kSmallIntMax) {
            // -16 goes out as 0x10, 5 as 0x25 and 31 as 0x3F; 32 needs kInt and a varint.
            out.u8(static_cast<std::uint8_t>(kSmallIntZero + v));
            return;
        }
        out.u8(kInt);
        out.varint(v);
    }
    void operator()(std::uint8_t v) const {
        out.u8(kByte);
        out.u8(v);
    }
    void operator()(bool v) const { out.u8(v ? kTrue : kFalse); }
    void operator()(float v) const {
        out.u8(kFloat);
        out.f32(v);
    }
    void operator()(const std::string& v) const {
        out.u8(kString);
        out.string(v);
    }
    void operator()(const std::vector<std::int32_t>& v) const {
        out.u8(kIntArray);
        writeIntArray(out, v);
    }
    void operator()(const glm::vec3& v) const {
        out.u8(kVector3);
        for (int i = 0; i < 3; ++i) out.f32(v[i]);
    }
    void operator()(const glm::quat& v) const {
        out.u8(kQuaternion);
        // Components go out in glm's index order, the order in which readFloats fills them.
        for (int i = 0; i < 4; ++i) out.f32(v[i]);
    }
};

template <class Vec>
bool readFloats(WireReader& in, Value& out, int count) {
    // Filled locally first, so a read that fails halfway leaves `out` untouched.
    Vec v{};
    for (int i = 0; i < count; ++i) {
        if (!in.f32(v[i])) return false;
    }
    out = v;
    return true;
}

}  // namespace

void writeValue(WireWriter& out, const Value& value) {
    std::visit(ValueWriter{out}, value);
}

bool readValue(WireReader& in, Value& out, const ValueLimits& limits) {
    std::uint8_t tag = 0;
    if (!in.u8(tag)) return false;
    if (tag >= kSmallIntFirst && tag <= kSmallIntLast) {
        // Tags below kSmallIntZero give negative numbers: 0x1F is -1.
        out = static_cast<std::int32_t>(tag) - kSmallIntZero;
        return true;
    }
    switch (tag) {
        case kFalse:
            out = false;
            return true;
        case kTrue:
            out = true;
            return true;
        case kInt: {
            std::int32_t v = 0;
            if (!in.varint(v)) return false;
            out = v;
            return true;
        }
        case kByte: {
            std::uint8_t v = 0;
            if (!in.u8(v)) return false;
            out = v;
            return true;
        }
        case kFloat: {
            float v = 0;
            if (!in.f32(v)) return false;
            out = v;
            return true;
        }
        case kString: {
            std::string v;
            if (!in.string(v, limits.maxStringLength)) return false;
            out = std::move(v);
            return true;
        }
        case kIntArray: {
            std::vector<std::int32_t> v;
            if (!readIntArray(in, v, limits.maxArrayLength)) return false;
            out = std::move(v);
            return true;
        }
        case kVector3:
            return readFloats<glm::vec3>(in, out, 3);
        case kQuaternion:
            return readFloats<glm::quat>(in, out, 4);
        default:
            return in.fail(Status::BadTag);
    }
}

void writeValues(WireWriter& out, std::span<const Value> values) {
    out.varuint(static_cast<std::uint32_t>(values.size()));
    for (const Value& v : values) writeValue(out, v);
}

bool readValues(WireReader& in, std::vector<Value>& out, const ValueLimits& limits) {
    out.clear();
    std::uint32_t count = 0;
    if (!in.count(count, limits.maxValues)) return false;
    // The count has already passed maxValues, so a huge number on the wire cannot cause a huge
    // reservation.
    out.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Value v;
        // On failure `out` keeps the values decoded so far; callers must go by the result, not by
        // the size.
        if (!readValue(in, v, limits)) return false;
        out.push_back(std::move(v));
    }
    return true;
}

}  // namespace net
