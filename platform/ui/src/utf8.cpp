/*
 * Counts, cuts, shortens and filters UTF-8 text by code point. Counting, cutting and deleting only
 * ask whether a byte is a continuation byte (binary 10xxxxxx), so their results match real
 * characters when the text is well formed. sanitized alone decodes and checks whole sequences, and
 * its output meets that condition.
 */
#include "utf8.hpp"

namespace ui::utf8 {
namespace {

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// Length of the sequence a lead byte announces; 0 for a byte that cannot lead one.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80u) return 1;
    if (lead >= 0xC2u && lead <= 0xDFu) return 2;
    if (lead >= 0xE0u && lead <= 0xEFu) return 3;
    if (lead >= 0xF0u && lead <= 0xF4u) return 4;
    return 0;
}

// The code point of a well-formed sequence at `at`, or -1 when the sequence is malformed.
long decodeAt(std::string_view text, std::size_t at, std::size_t length) {
    if (at + length > text.size()) return -1;
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 1) return lead;
    // The shift leaves only the payload bits of the lead byte: length 2 gives the mask 0x1F, 3
    // gives 0x0F and 4 gives 0x07.
    long value = lead & (0xFFu >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(text[at + i])) return -1;
        value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
    }
    // Indexed by length: E0 80 80 decodes to 0, below the 0x800 that three bytes require, so it is
    // refused.
    static constexpr long kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF) return -1;  // overlong or too large
    if (value >= 0xD800 && value <= 0xDFFF) return -1;             // surrogate halves
    return value;
}

bool isControl(long codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
}

}  // namespace

std::size_t codePointCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text)
        if (!isContinuation(c)) ++count;
    return count;
}

std::string_view prefix(std::string_view text, std::size_t limit) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isContinuation(text[i])) continue;
        // Tested at a lead byte before it is counted, so a limit of 2 on "aéb" cuts at byte 3,
        // after both bytes of é.
        if (count == limit) return text.substr(0, i);
        ++count;
    }
    return text;
}

void popBack(std::string& text) {
    while (!text.empty()) {
        const char last = text.back();
        text.pop_back();
        if (!isContinuation(last)) return;
    }
}

std::string sanitized(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[at]));
        const long codePoint = length ? decodeAt(text, at, length) : -1;
        if (codePoint < 0) {
            // Skipping the announced length instead would swallow good text: in E2 41 only E2 is
            // dropped and "A" stays.
            ++at;  // resynchronise on the next byte
            continue;
        }
        if (!isControl(codePoint)) clean.append(text.substr(at, length));
        at += length;
    }
    return clean;
}

}  // namespace ui::utf8
