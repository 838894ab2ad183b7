/*
 * Checks the wire codecs for single values, integer arrays and transforms by encoding into a byte
 * vector and reading it back. The helpers carry part of the checking: decode and encodedSize fail
 * the test themselves when a read fails or bytes are left over. Hand-written byte sequences cover
 * the other direction, where a reader must stop with a particular status. Size limits on typical
 * data guard the compactness of the formats. The random tests use fixed seeds, so a failure can be
 * repeated.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "net/int_array_codec.hpp"
#include "net/transform_codec.hpp"
#include "net/value_codec.hpp"

namespace net {
namespace {

std::vector<std::uint8_t> encode(const Value& value) {
    std::vector<std::uint8_t> bytes;
    WireWriter out(bytes);
    writeValue(out, value);
    return bytes;
}

// Uses EXPECT rather than ASSERT because a fatal assertion returns without a value, which this
// return type doesn't allow. After a failed read the caller still gets a Value to compare.
Value decode(const std::vector<std::uint8_t>& bytes) {
    WireReader in(bytes);
    Value value;
    EXPECT_TRUE(readValue(in, value, ValueLimits{})) << statusName(in.status());
    EXPECT_TRUE(in.atEnd());
    return value;
}

TEST(ValueCodec, EveryTypeRoundTripsAtItsEdges) {
    // -16 and 31 are the ends of the range that fits in one byte, and -17 and 32 lie just beyond
    // them, where another form has to take over.
    const std::vector<Value> values = {std::int32_t{0},
                                       std::int32_t{-16},
                                       std::int32_t{31},
                                       std::int32_t{-17},
                                       std::int32_t{32},
                                       std::int32_t{INT_MIN},
                                       std::int32_t{INT_MAX},
                                       std::uint8_t{0},
                                       std::uint8_t{255},
                                       true,
                                       false,
                                       -0.5F,
                                       std::string{},
                                       std::string("hitPlayerRPC"),
                                       std::vector<std::int32_t>{},
                                       std::vector<std::int32_t>{INT_MIN, 0, INT_MAX, -1},
                                       glm::vec3(1.5F, -2.0F, 3e9F),
                                       glm::quat(0.5F, -0.5F, 0.5F, -0.5F)};
    for (const Value& v : values) EXPECT_EQ(decode(encode(v)), v) << valueTypeName(typeOf(v));
}

TEST(ValueCodec, SmallIntsAndBoolsTakeOneByte) {
    EXPECT_EQ(encode(std::int32_t{-16}).size(), 1U);
    EXPECT_EQ(encode(std::int32_t{31}).size(), 1U);
    EXPECT_EQ(encode(true).size(), 1U);
    // Outside the one-byte range a tag comes first, then a varint with seven bits to a byte: 1001
    // needs two of those, three bytes in all.
    EXPECT_EQ(encode(std::int32_t{1001}).size(), 3U);
}

// `what` only names the case in a failure message; `expected` is the status the reader must hold
// after refusing `bytes`.
struct BadInput {
    const char* what;
    std::vector<std::uint8_t> bytes;
    Status expected;
};

TEST(ValueCodec, MalformedInputFailsWithAStatus) {
    // Lengths are varints, low seven bits first: 0xA0 0x04 is 32 + 4 * 128 = 544 and 0x81 0x08 is
    // 1 + 8 * 128 = 1025. Neither has any data after it, yet the status is LimitExceeded, so the
    // limit must be checked before the content is read. In the varint past 32 bits, the fifth byte
    // has room for four bits, at most 0x0F, and 0x1F sets a fifth. The run cases declare two
    // elements, then a run of 0 or of 3.
    const std::vector<BadInput> cases = {
        {"empty", {}, Status::Truncated},
        {"unknown tag", {0x09}, Status::BadTag},
        {"tag past small ints", {0x40}, Status::BadTag},
        {"varint without end", {0x02, 0x80, 0x80}, Status::Truncated},
        {"varint past 32 bits", {0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, Status::Overflow},
        {"float cut short", {0x04, 0x00, 0x00}, Status::Truncated},
        {"NaN float", {0x04, 0x00, 0x00, 0xC0, 0x7F}, Status::BadValue},
        {"string longer than the limit", {0x05, 0xA0, 0x04}, Status::LimitExceeded},
        {"string longer than the input", {0x05, 0x05, 'a'}, Status::Truncated},
        {"array longer than the limit", {0x06, 0x81, 0x08}, Status::LimitExceeded},
        {"array with unknown layout", {0x06, 0x02, 0x07}, Status::BadTag},
        {"run of zero length", {0x06, 0x02, 0x01, 0x00, 0x00}, Status::BadLength},
        {"runs past the count", {0x06, 0x02, 0x01, 0x00, 0x03}, Status::BadLength},
        {"palette of one", {0x06, 0x02, 0x02, 0x01, 0x00, 0x02, 0x00}, Status::BadLength},
        {"palette index out of range",
         {0x06, 0x02, 0x02, 0x03, 0x00, 0x02, 0x04, 0x02, 0x0F},
         Status::BadValue},
        {"palette bits cut short", {0x06, 0x04, 0x02, 0x02, 0x00, 0x02, 0x04}, Status::Truncated},
    };
    for (const BadInput& c : cases) {
        WireReader in(c.bytes);
        Value value;
        EXPECT_FALSE(readValue(in, value, ValueLimits{})) << c.what;
        EXPECT_EQ(in.status(), c.expected) << c.what << ": " << statusName(in.status());
    }
}

TEST(ValueCodec, AFailedReaderStaysFailed) {
    // The top bit promises another byte that isn't there.
    const std::vector<std::uint8_t> bytes = {0x80};
    WireReader in(bytes);
    std::uint32_t v = 7;
    EXPECT_FALSE(in.varuint(v));
    // The second read fails as well, and neither touches its output, so `v` and `b` keep the
    // values they started with. The status still names the first failure.
    std::uint8_t b = 9;
    EXPECT_FALSE(in.u8(b));
    EXPECT_EQ(v, 7U);
    EXPECT_EQ(b, 9);
    EXPECT_EQ(in.status(), Status::Truncated);
}

// Returns the encoded size, but checks the round trip on the way, so it can be called for that
// alone. The reader's limit of 4096 elements is well above the arrays used here.
std::size_t encodedSize(const std::vector<std::int32_t>& values) {
    std::vector<std::uint8_t> bytes;
    WireWriter out(bytes);
    writeIntArray(out, values);
    WireReader in(bytes);
    std::vector<std::int32_t> back;
    EXPECT_TRUE(readIntArray(in, back, 4096));
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(back, values);
    return bytes.size();
}

// The minion registry: 283 slots, 0 = no master, -1 = to be removed, else a fighter's view.
std::vector<std::int32_t> registry(int spawned, int masters, std::mt19937& random) {
    std::vector<std::int32_t> slots(283, 0);
    // Both ends are included, so `masters` of 8 gives nine outcomes: 0 stays 0, 8 becomes -1, and
    // 1 to 7 become the views 1001 to 7001. `spawned` must not exceed the 283 slots.
    std::uniform_int_distribution<int> pick(0, masters);
    for (int i = 0; i < spawned; ++i) {
        const int m = pick(random);
        slots[static_cast<std::size_t>(i)] = m == 0 ? 0 : (m == masters ? -1 : m * 1000 + 1);
    }
    return slots;
}

TEST(IntArrayCodec, TheMinionRegistryCostsAFewDozenBytes) {
    std::mt19937 random(7);
    EXPECT_LE(encodedSize(std::vector<std::int32_t>(283, 0)), 8U);
    // The 83 minions of a Classic match shared out at random among seven fighters.
    EXPECT_LE(encodedSize(registry(83, 8, random)), 64U);
    // Even every slot in use, at random, stays a small fraction of the raw 1,132 bytes.
    EXPECT_LE(encodedSize(registry(283, 8, random)), 1132U / 6);
}

TEST(IntArrayCodec, ArbitraryArraysRoundTrip) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 200; ++trial) {
        const std::size_t length = random() % 300;
        const int distinct = 1 + static_cast<int>(random() % 40);
        std::vector<std::int32_t> values(length);
        // Up to 40 different values, from -5000 to 39 * 997 - 5000 = 33883, so both signs and
        // repeated values occur. Lengths run from 0 to 299, which includes the empty array.
        for (auto& v : values) v = static_cast<std::int32_t>(random() % distinct) * 997 - 5000;
        // The size doesn't matter here; the call is made for the checks inside.
        encodedSize(values);
    }
}

TEST(TransformCodec, RotationSurvivesWithinAFewTenThousandths) {
    std::mt19937 random(3);
    std::normal_distribution<float> gauss;
    for (int trial = 0; trial < 100; ++trial) {
        Transform t;
        t.position = glm::vec3(gauss(random), gauss(random), gauss(random)) * 50.0F;
        // Four normally distributed components, normalised, spread the rotations evenly over all
        // directions.
        t.rotation =
            glm::normalize(glm::quat(gauss(random), gauss(random), gauss(random), gauss(random)));
        std::vector<std::uint8_t> bytes;
        WireWriter out(bytes);
        // Part of the encoding travels outside the buffer: writeTransform fills `bits`, and
        // readTransform needs the same value back.
        std::uint8_t bits = 0;
        writeTransform(out, t, bits);
        // Three floats of position take 12 bytes, which leaves 6 for the rotation.
        EXPECT_EQ(bytes.size(), 18U);
        WireReader in(bytes);
        Transform back;
        ASSERT_TRUE(readTransform(in, bits, back));
        // The position must come back exactly, while the rotation may lose a little.
        EXPECT_EQ(back.position, t.position);
        // q and -q are the same rotation.
        EXPECT_NEAR(std::fabs(glm::dot(back.rotation, t.rotation)), 1.0F, 1e-6F);
    }
}

}  // namespace
}  // namespace net
