/*
 * Turns typed text into a room code and draws new codes sign by sign from a random source. Typed
 * text is trimmed, must then be exactly kLength characters of kAlphabet in either case, and comes
 * out in capitals.
 */
#include "net/room_code.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <limits>
#include <random>

namespace net::room_code {

namespace {

bool isBlank(char c) {
    // isspace is undefined for negative values other than EOF, which a plain char can hold for
    // bytes above 127, hence the cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

char capital(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Draws above the last whole multiple of the alphabet's size are drawn again, so that every
// sign is equally likely.
char drawSign(const RandomSource& random) {
    constexpr std::uint64_t kRange = std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    constexpr std::uint64_t kSigns = kAlphabet.size();
    // With an alphabet of 10 signs, for example, kFair would be 4294967290, and the six values
    // from there up would be drawn again.
    constexpr std::uint64_t kFair = kRange - kRange % kSigns;
    std::uint64_t value = 0;
    do {
        value = random();
    } while (value >= kFair);
    return kAlphabet[value % kSigns];
}

}  // namespace

bool isCodeCharacter(char c) {
    return kAlphabet.find(capital(c)) != std::string_view::npos;
}

std::optional<std::string> normalise(std::string_view typed) {
    const std::string_view text = trimmed(typed);
    if (text.size() != kLength || !std::all_of(text.begin(), text.end(), isCodeCharacter))
        return std::nullopt;
    std::string code(text);
    std::transform(code.begin(), code.end(), code.begin(), capital);
    return code;
}

// The kernel's random source; a kernel without getrandom leaves the standard library's.
std::uint32_t systemRandom() {
    std::uint32_t value = 0;
    for (;;) {
        const ssize_t got = getrandom(&value, sizeof value, 0);
        if (got == static_cast<ssize_t>(sizeof value)) return value;
        // An interrupted call or a short read goes round again; any other error leaves the loop
        // for the fallback.
        if (got < 0 && errno != EINTR) break;
    }
    thread_local std::random_device device;
    return device();
}

std::string draw(const RandomSource& random) {
    std::string code;
    for (std::size_t i = 0; i < kLength; ++i) code += drawSign(random);
    return code;
}

}  // namespace net::room_code
