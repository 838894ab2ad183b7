/*
 * Encodes a signed int array as its element count, then a layout byte and a body, and decodes the
 * same form. The writer builds each layout it can use in a scratch buffer and copies the smallest
 * to the output, while the reader lets the layout byte pick the matching decoder. An empty array
 * is the count alone, on both sides. The decoders append to a vector that readIntArray has
 * cleared, and use its size or the count to know when to stop. After a failed read the vector may
 * hold the elements decoded so far.
 */
#include "net/int_array_codec.hpp"

#include <algorithm>
#include <bit>

namespace net {

namespace {

enum class Layout : std::uint8_t { Plain = 0, Runs = 1, Palette = 2 };

constexpr std::size_t kMaxPalette = 16;

// Bits needed for the largest index: 2 entries take 1 bit, 3 take 2, 16 take 4. Callers pass at
// least 2, since 1 would give zero bits and 0 would wrap in the subtraction.
std::uint32_t indexBits(std::size_t paletteSize) {
    return static_cast<std::uint32_t>(std::bit_width(paletteSize - 1));
}

void writePlain(WireWriter& out, std::span<const std::int32_t> values) {
    for (const std::int32_t v : values) out.varint(v);
}

void writeRuns(WireWriter& out, std::span<const std::int32_t> values) {
    // 7, 7, 7, 0 becomes the pairs (7, 3) and (0, 1). `end` starts one past `i`, so a run has at
    // least one element and the loop always advances.
    std::size_t i = 0;
    while (i < values.size()) {
        std::size_t end = i + 1;
        while (end < values.size() && values[end] == values[i]) ++end;
        out.varint(values[i]);
        out.varuint(static_cast<std::uint32_t>(end - i));
        i = end;
    }
}

// The palette starts with the last element's value, so that the trailing run is implied.
bool buildPalette(std::span<const std::int32_t> values, std::vector<std::int32_t>& palette) {
    palette.assign(1, values.back());
    for (const std::int32_t v : values) {
        // Known values are skipped before the size check, so an array with exactly 16 distinct
        // values still fits and only a 17th gives up.
        if (std::find(palette.begin(), palette.end(), v) != palette.end()) continue;
        if (palette.size() == kMaxPalette) return false;
        palette.push_back(v);
    }
    // A single distinct value would need indices of zero bits, which readPalette rejects.
    return palette.size() >= 2;
}

void writePalette(WireWriter& out, std::span<const std::int32_t> values,
                  const std::vector<std::int32_t>& palette) {
    // 5, 0, 9, 0, 0 has the palette 0, 5, 9 and packs only the first 3 elements; the reader
    // refills the rest from the count.
    std::size_t packed = values.size();
    while (packed > 0 && values[packed - 1] == palette[0]) --packed;
    out.varuint(static_cast<std::uint32_t>(palette.size()));
    for (const std::int32_t v : palette) out.varint(v);
    out.varuint(static_cast<std::uint32_t>(packed));
    const std::uint32_t bits = indexBits(palette.size());
    std::uint32_t accumulator = 0;
    std::uint32_t filled = 0;
    for (std::size_t i = 0; i < packed; ++i) {
        const auto index = static_cast<std::uint32_t>(
            std::find(palette.begin(), palette.end(), values[i]) - palette.begin());
        // Indices go in lowest bits first: 1, 0, 2 at 2 bits each give 1 + 0 + 32 = 33, one byte.
        // Fewer than 8 bits are pending here and an index adds at most 4, so the accumulator
        // cannot overflow.
        accumulator |= index << filled;
        filled += bits;
        while (filled >= 8) {
            out.u8(static_cast<std::uint8_t>(accumulator));
            accumulator >>= 8;
            filled -= 8;
        }
    }
    if (filled > 0) out.u8(static_cast<std::uint8_t>(accumulator));
}

bool readPlain(WireReader& in, std::vector<std::int32_t>& out, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t v = 0;
        if (!in.varint(v)) return false;
        out.push_back(v);
    }
    return true;
}

bool readRuns(WireReader& in, std::vector<std::int32_t>& out, std::uint32_t count) {
    while (out.size() < count) {
        std::int32_t v = 0;
        std::uint32_t length = 0;
        if (!in.varint(v) || !in.varuint(length)) return false;
        // The loop condition keeps the subtraction from wrapping. Checking before the insert stops
        // a bad length from growing the vector past `count`.
        if (length == 0 || length > count - out.size()) return in.fail(Status::BadLength);
        out.insert(out.end(), length, v);
    }
    return true;
}

bool readPalette(WireReader& in, std::vector<std::int32_t>& out, std::uint32_t count) {
    std::uint32_t size = 0;
    if (!in.count(size, kMaxPalette)) return false;
    if (size < 2) return in.fail(Status::BadLength);
    std::int32_t palette[kMaxPalette] = {};
    for (std::uint32_t i = 0; i < size; ++i) {
        if (!in.varint(palette[i])) return false;
    }
    std::uint32_t packed = 0;
    if (!in.count(packed, count)) return false;
    const std::uint32_t bits = indexBits(size);
    std::span<const std::uint8_t> raw;
    // Rounds up to whole bytes, as the writer does with its last partial byte: 3 indices of 2 bits
    // are 6 bits, and (6 + 7) / 8 is 1.
    if (!in.bytes(raw, (static_cast<std::size_t>(packed) * bits + 7) / 8)) return false;
    const std::uint32_t mask = (1u << bits) - 1;
    std::size_t bitOffset = 0;
    for (std::uint32_t i = 0; i < packed; ++i, bitOffset += bits) {
        // An index never spans more than two bytes (bits <= 4).
        std::uint32_t word = raw[bitOffset / 8];
        // In the last byte the index has no second half, and reading on would leave the span.
        if (bitOffset / 8 + 1 < raw.size())
            word |= static_cast<std::uint32_t>(raw[bitOffset / 8 + 1]) << 8;
        const std::uint32_t index = (word >> (bitOffset % 8)) & mask;
        // The bit width can express more than the palette holds: 3 entries use 2 bits, so index 3
        // may appear.
        if (index >= size) return in.fail(Status::BadValue);
        out.push_back(palette[index]);
    }
    out.insert(out.end(), count - packed, palette[0]);
    return true;
}

}  // namespace

void writeIntArray(WireWriter& out, std::span<const std::int32_t> values) {
    out.varuint(static_cast<std::uint32_t>(values.size()));
    // buildPalette calls back() on the values, so an empty array must not get that far.
    if (values.empty()) return;

    std::vector<std::uint8_t> best;
    WireWriter bestWriter(best);
    bestWriter.u8(static_cast<std::uint8_t>(Layout::Plain));
    writePlain(bestWriter, values);

    std::vector<std::uint8_t> candidate;
    WireWriter candidateWriter(candidate);
    candidateWriter.u8(static_cast<std::uint8_t>(Layout::Runs));
    writeRuns(candidateWriter, values);
    // Strictly smaller, so a tie keeps the earlier layout. The swap exchanges contents only:
    // candidateWriter still appends to `candidate`, which may now hold the losing bytes and is
    // cleared before reuse.
    if (candidate.size() < best.size()) best.swap(candidate);

    std::vector<std::int32_t> palette;
    if (buildPalette(values, palette)) {
        candidate.clear();
        candidateWriter.u8(static_cast<std::uint8_t>(Layout::Palette));
        writePalette(candidateWriter, values, palette);
        if (candidate.size() < best.size()) best.swap(candidate);
    }
    out.bytes(best);
}

bool readIntArray(WireReader& in, std::vector<std::int32_t>& out, std::uint32_t maxLength) {
    out.clear();
    std::uint32_t count = 0;
    if (!in.count(count, maxLength)) return false;
    if (count == 0) return true;
    std::uint8_t layout = 0;
    if (!in.u8(layout)) return false;
    out.reserve(count);
    switch (static_cast<Layout>(layout)) {
        case Layout::Plain:
            return readPlain(in, out, count);
        case Layout::Runs:
            return readRuns(in, out, count);
        case Layout::Palette:
            return readPalette(in, out, count);
    }
    // Reached by a layout byte above 2, which matches no case.
    return in.fail(Status::BadTag);
}

}  // namespace net
