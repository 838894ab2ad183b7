/*
 * Issues and checks the tokens that let a player into one room under one nickname, once and for a
 * limited time. A token is the hex of an expiry, a nonce and a MAC made with the fleet key, so a
 * server holding the same key can check it without asking the issuer. issue() and check() build
 * the MAC's input through signedBytes(), which must therefore stay the same on both sides. check()
 * remembers accepted nonces in used_ until they expire. The same key also turns private room codes
 * into room names.
 */
#include "fleet/join_tokens.hpp"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <sodium.h>

namespace fleet {

namespace {

using Clock = std::chrono::system_clock;

constexpr std::size_t kNonceBytes = 16;
constexpr std::size_t kExpiryBytes = 8;
// 8 + 16 + 32 = 56 bytes, so a token is 112 hex digits.
constexpr std::size_t kTokenBytes = kExpiryBytes + kNonceBytes + crypto_auth_BYTES;
// Set apart from anything else the key might ever sign.
constexpr std::string_view kPurpose = "brawl join token 1";
constexpr std::chrono::seconds kSweepInterval{1};
// Private rooms' names are digests of their codes under the key, apart from the tokens.
constexpr std::string_view kRoomCodePurpose = "brawl room code 1";
constexpr std::size_t kRoomNameDigestBytes = 16;

// Highest byte first, whatever the machine's own order: 258 becomes six zero bytes, then 1 and 2.
// readU64 reverses it.
void appendU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint64_t readU64(const std::uint8_t* in) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < kExpiryBytes; ++i) v = (v << 8) | in[i];
    return v;
}

// Length-prefixed, so that no two (room, nickname) pairs sign the same bytes.
void appendText(std::vector<std::uint8_t>& out, std::string_view text) {
    // Without the lengths, room \"ab\" with nickname \"c\" would give the same bytes as room \"a\"
    // with \"bc\".
    appendU64(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

// `expiryAndNonce` must point at 24 readable bytes, the start of a raw token. They are copied as
// they stand, so issuer and checker authenticate identical bytes.
std::vector<std::uint8_t> signedBytes(std::string_view room, std::string_view nickname,
                                      const std::uint8_t* expiryAndNonce) {
    std::vector<std::uint8_t> out;
    appendText(out, kPurpose);
    appendText(out, room);
    appendText(out, nickname);
    out.insert(out.end(), expiryAndNonce, expiryAndNonce + kExpiryBytes + kNonceBytes);
    return out;
}

std::string toHex(const std::uint8_t* bytes, std::size_t size) {
    // sodium_bin2hex also writes a closing zero, hence the extra character that pop_back removes.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

// True only when exactly `size` bytes were decoded; on false, `out` may be partly written.
bool fromHex(std::string_view hex, std::uint8_t* out, std::size_t size) {
    std::size_t length = 0;
    return hex.size() == size * 2 &&
           sodium_hex2bin(out, size, hex.data(), hex.size(), nullptr, &length, nullptr) == 0 &&
           length == size;
}

std::uint64_t millisSinceEpoch(Clock::time_point t) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

}  // namespace

std::string_view tokenFaultName(TokenFault fault) {
    switch (fault) {
        case TokenFault::None:
            return "valid";
        case TokenFault::Malformed:
            return "malformed token";
        case TokenFault::Forged:
            return "forged token";
        case TokenFault::Expired:
            return "expired token";
        case TokenFault::Replayed:
            return "replayed token";
    }
    // Reached only by a value outside the enumeration.
    return "bad token";
}

JoinTokens::JoinTokens(const FleetKey& key, std::chrono::milliseconds lifetime, WallClock clock)
    : key_(key), lifetime_(lifetime), clock_(std::move(clock)) {
    // sodium_init may be called repeatedly: it returns 1 when already done and a negative number
    // only on failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

JoinTokens::~JoinTokens() {
    sodium_memzero(key_.data(), key_.size());
}

// Starts libsodium itself, since it can be called before any JoinTokens exists.
std::string JoinTokens::freshNonce() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    std::array<std::uint8_t, kNonceBytes> nonce{};
    randombytes_buf(nonce.data(), nonce.size());
    return toHex(nonce.data(), nonce.size());
}

std::string JoinTokens::issue(std::string_view room, std::string_view nickname,
                              std::string_view nonce) {
    std::array<std::uint8_t, kTokenBytes> token{};
    std::vector<std::uint8_t> head;
    appendU64(head, millisSinceEpoch(clock_() + lifetime_));
    std::copy(head.begin(), head.end(), token.begin());
    // The nonce comes from the caller so that it can double as a seat claim's id; anything but 32
    // hex digits throws.
    if (!fromHex(nonce, token.data() + kExpiryBytes, kNonceBytes))
        throw std::invalid_argument("a join token's nonce is 32 hex digits");
    const auto bytes = signedBytes(room, nickname, token.data());
    crypto_auth(token.data() + kExpiryBytes + kNonceBytes, bytes.data(), bytes.size(), key_.data());
    return toHex(token.data(), token.size());
}

// The same code and key give the same name on every server. Half of the 32-byte digest is kept, so
// a name is \"private-\" and 32 hex digits.
std::string JoinTokens::privateRoomName(std::string_view code) const {
    std::string text(kRoomCodePurpose);
    text.push_back('\x1f');
    text.append(code);
    std::array<std::uint8_t, crypto_auth_BYTES> digest{};
    crypto_auth(digest.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                key_.data());
    return "private-" + toHex(digest.data(), kRoomNameDigestBytes);
}

TokenCheck JoinTokens::check(std::string_view room, std::string_view nickname,
                             std::string_view token) {
    std::array<std::uint8_t, kTokenBytes> raw{};
    if (!fromHex(token, raw.data(), raw.size())) return {TokenFault::Malformed, {}};
    const auto bytes = signedBytes(room, nickname, raw.data());
    // The MAC is checked before the expiry is read, so a changed expiry is reported as forged and
    // never acted on.
    if (crypto_auth_verify(raw.data() + kExpiryBytes + kNonceBytes, bytes.data(), bytes.size(),
                           key_.data()) != 0) {
        return {TokenFault::Forged, {}};
    }
    const Clock::time_point now = clock_();
    const Clock::time_point expiry{std::chrono::milliseconds(readU64(raw.data()))};
    // A token is already expired at the exact millisecond of its expiry.
    if (expiry <= now) return {TokenFault::Expired, {}};
    forgetExpired(now);
    // Encoded afresh in lower case, so the same token sent in upper-case hex still meets its
    // earlier use, and the result equals the id freshNonce() made.
    std::string nonce = toHex(raw.data() + kExpiryBytes, kNonceBytes);
    if (!used_.emplace(nonce, expiry).second) return {TokenFault::Replayed, {}};
    return {TokenFault::None, std::move(nonce)};
}

void JoinTokens::forgetExpired(Clock::time_point now) {
    if (now < nextSweep_) return;
    nextSweep_ = now + kSweepInterval;
    // Drops only nonces whose tokens the expiry test already refuses, so as long as the clock does
    // not go back, forgetting them permits no second use. The interval keeps this full pass to
    // once a second at most.
    std::erase_if(used_, [now](const auto& entry) { return entry.second <= now; });
}

}  // namespace fleet
