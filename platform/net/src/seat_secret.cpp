/*
 * Makes the secret a client shows for its seat, and compares two of them.
 */
#include "seat_secret.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace net {

namespace {

constexpr std::size_t kSecretBytes = 16;

// getrandom may give less than asked, so each call continues where the last stopped. Any failure
// but an interruption throws, and no secret is made.
void fillRandom(std::span<std::uint8_t> out) {
    std::size_t filled = 0;
    while (filled < out.size()) {
        const ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::runtime_error("no random bytes from the operating system");
        filled += static_cast<std::size_t>(got);
    }
}

}  // namespace

std::string newSeatSecret() {
    std::array<std::uint8_t, kSecretBytes> raw{};
    fillRandom(raw);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(raw.size() * 2);
    for (const std::uint8_t b : raw) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0xF]);
    }
    return text;
}

// Differences are gathered over the full length without leaving early. An empty text matches
// nothing, not even another empty one.
bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size() || a.empty()) return false;
    unsigned char differs = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differs |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differs == 0;
}

}  // namespace net
