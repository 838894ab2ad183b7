/*
 * Checks, cleans or escapes text that may hold broken UTF-8 or control characters. `walk` splits
 * the input into valid, control and invalid pieces and hands each to a callback; `textFault`,
 * `cleanText` and `escaped` differ in what their callbacks do with them. `cleanName` adds a byte
 * limit on top of `cleanText`.
 */
#include "net/untrusted_text.hpp"

#include <fmt/format.h>

namespace net {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

struct Sequence {
    std::size_t length = 0;  // 0: not a valid sequence
    char32_t code = 0;
};

unsigned byteAt(std::string_view text, std::size_t i) {
    // `char` may be signed; without the cast, bytes from 0x80 up would turn into huge unsigned
    // values and fail every range test.
    return static_cast<unsigned char>(text[i]);
}

// The bounds of a lead byte's first continuation byte rule out overlong forms, surrogates and
// code points beyond U+10FFFF.
struct Lead {
    std::size_t length;
    // The lead byte's share of the code point, with its length marker masked off.
    unsigned bits;
    unsigned low;
    unsigned high;
};

// Continuation bytes, 0xC0, 0xC1 and anything above 0xF4 match no range and get length 0. The 0xE0
// and 0xED tests must come before the wider 0xE1 to 0xEF one, or 0xED would lose its tighter
// bound.
Lead leadOf(unsigned b) {
    if (b < 0x80) return {1, b, 0, 0};
    if (b >= 0xC2 && b <= 0xDF) return {2, b & 0x1Fu, 0x80, 0xBF};
    if (b == 0xE0) return {3, b & 0x0Fu, 0xA0, 0xBF};
    if (b == 0xED) return {3, b & 0x0Fu, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3, b & 0x0Fu, 0x80, 0xBF};
    if (b == 0xF0) return {4, b & 0x07u, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, b & 0x07u, 0x80, 0xBF};
    if (b == 0xF4) return {4, b & 0x07u, 0x80, 0x8F};
    return {0, 0, 0, 0};
}

Sequence decodeAt(std::string_view text, std::size_t at) {
    const Lead lead = leadOf(byteAt(text, at));
    // A sequence cut off by the end of the text counts as invalid, which also keeps the loop below
    // within bounds.
    if (lead.length == 0 || at + lead.length > text.size()) return {};
    char32_t code = lead.bits;
    for (std::size_t k = 1; k < lead.length; ++k) {
        const unsigned b = byteAt(text, at + k);
        const unsigned low = k == 1 ? lead.low : 0x80u;
        const unsigned high = k == 1 ? lead.high : 0xBFu;
        if (b < low || b > high) return {};
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (b & 0x3Fu);
    }
    return {lead.length, code};
}

// C0, DEL and C1 controls, and the bidirectional overrides and isolates that reorder what
// follows them on screen.
bool isControl(char32_t c) {
    // Tab and newline fall under the first test, so they are treated as controls too.
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Calls `onValid(at, n)` or `onBad(at, n, control)` in text order, covering each byte exactly
// once.
template <class OnValid, class OnBad>
void walk(std::string_view text, OnValid onValid, OnBad onBad) {
    for (std::size_t i = 0; i < text.size();) {
        const Sequence s = decodeAt(text, i);
        if (s.length == 0) {
            onBad(i, 1, false);
            // Skipping a single byte lets decoding pick up again at the next one: in E2 82 41 the
            // first two bytes are reported bad one by one and the `A` survives.
            ++i;
        } else if (isControl(s.code)) {
            onBad(i, s.length, true);
            i += s.length;
        } else {
            onValid(i, s.length);
            i += s.length;
        }
    }
}

}  // namespace

std::string_view textFault(std::string_view text) {
    std::string_view fault;
    walk(
        text, [](std::size_t, std::size_t) {},
        [&](std::size_t, std::size_t, bool control) {
            // Invalid UTF-8 outranks a control character wherever the two appear, and is not
            // overwritten by a later control.
            if (fault.empty() || !control) {
                fault = control ? "holds a control character" : "is not valid UTF-8";
            }
        });
    return fault;
}

std::string cleanText(std::string_view text) {
    std::string out;
    // A first guess: a replacement takes three bytes, so one bad byte can make the output longer
    // than the input.
    out.reserve(text.size());
    walk(
        text, [&](std::size_t at, std::size_t n) { out.append(text.substr(at, n)); },
        [&](std::size_t, std::size_t, bool) { out.append(kReplacement); });
    return out;
}

std::string cleanName(std::string_view text, std::size_t maxBytes) {
    std::string out = cleanText(text);
    // Cut after cleaning, because replacements add bytes: four control bytes become twelve, and a
    // limit of 10 then keeps nine, three whole replacements.
    out.resize(utf8Prefix(out, maxBytes));
    return out;
}

// Steps back from `limit` while the first byte to be cut is a continuation byte, so no character
// is split; expects valid UTF-8.
std::size_t utf8Prefix(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    std::size_t end = limit;
    while (end > 0 && (byteAt(text, end) & 0xC0u) == 0x80u) --end;
    return end;
}

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto hex = [&](std::size_t at, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) out += fmt::format("\\x{:02X}", byteAt(text, at + k));
    };
    walk(
        text,
        [&](std::size_t at, std::size_t n) {
            // Doubling the backslash keeps a literal `\x1B` in the text distinct from an escaped
            // 0x1B byte.
            if (text[at] == '\\') out += '\\';
            out.append(text.substr(at, n));
        },
        [&](std::size_t at, std::size_t n, bool) { hex(at, n); });
    return out;
}

}  // namespace net
