/*
 * Checks the tokens that admit a client to a room: each is tied to a room, a nickname, an expiry
 * and a nonce under the fleet's key, and passes once. The clock is a plain variable the tests
 * move, so expiry needs no waiting. The last test covers reading the key from text and its short
 * fingerprint.
 */
#include "fleet/join_tokens.hpp"

#include <gtest/gtest.h>

#include "fleet/fleet_key.hpp"

namespace fleet {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

constexpr FleetKey kKey = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                           7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};

// Tokens on a clock the test moves.
struct TokenDesk {
    Clock::time_point now = Clock::time_point(std::chrono::hours(500'000));
    // The callback reads now through this object's address, so moving the variable moves the token
    // clock. A copied or moved desk would still read the old object.
    JoinTokens tokens{kKey, 30s, [this] { return now; }};
};

std::string flipped(std::string token, std::size_t at) {
    // Puts a different digit that is still valid hex, so the token keeps its shape and fails on
    // its signature instead of counting as malformed.
    token[at] = token[at] == '0' ? '1' : '0';
    return token;
}

TEST(JoinTokens, AValidTokenAdmitsOnceAndEveryOtherIsRefusedNamingWhy) {
    TokenDesk desk;
    const std::string token = desk.tokens.issue("room-a", "ann", JoinTokens::freshNonce());
    FleetKey otherKey = kKey;
    otherKey[0] = 8;
    // Runs on its default clock, not the desk's. The fault must still be Forged, so a wrong key is
    // reported whatever the expiry says.
    JoinTokens otherFleet(otherKey);
    const std::string foreign = otherFleet.issue("room-a", "ann", JoinTokens::freshNonce());

    struct Case {
        const char* what;
        std::string room, nickname, token;
        TokenFault fault;
    };
    // All cases run against the same desk, so order matters: the refused ones must not use up the
    // nonce, and the genuine token has to pass before its repeat can count as replayed.
    const std::vector<Case> cases{
        {"another room", "room-b", "ann", token, TokenFault::Forged},
        {"another nickname", "room-a", "bob", token, TokenFault::Forged},
        {"a changed expiry", "room-a", "ann", flipped(token, 3), TokenFault::Forged},
        {"a changed nonce", "room-a", "ann", flipped(token, 20), TokenFault::Forged},
        {"a changed signature", "room-a", "ann", flipped(token, token.size() - 1),
         TokenFault::Forged},
        {"another fleet's key", "room-a", "ann", foreign, TokenFault::Forged},
        {"empty", "room-a", "ann", "", TokenFault::Malformed},
        {"cut short", "room-a", "ann", token.substr(0, token.size() - 2), TokenFault::Malformed},
        {"not hex", "room-a", "ann", std::string(token.size(), 'z'), TokenFault::Malformed},
        {"the genuine one", "room-a", "ann", token, TokenFault::None},
        {"the genuine one again", "room-a", "ann", token, TokenFault::Replayed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desk.tokens.check(c.room, c.nickname, c.token).fault, c.fault) << c.what;
    }
}

TEST(JoinTokens, ATokenExpiresAfterItsLifetimeAndItsNonceIsForgottenThen) {
    TokenDesk desk;
    const std::string nonce = JoinTokens::freshNonce();
    const std::string late = desk.tokens.issue("room-a", "ann", nonce);
    // Exactly the lifetime, which already counts as expired: a token is good for less than 30 s.
    desk.now += 30s;
    EXPECT_EQ(desk.tokens.check("room-a", "ann", late).fault, TokenFault::Expired);
    EXPECT_EQ(tokenFaultName(TokenFault::Expired), "expired token");

    // The nonce of the expired token can be used again in a new one, and check hands it back to
    // the caller.
    const std::string fresh = desk.tokens.issue("room-a", "ann", nonce);
    const TokenCheck passed = desk.tokens.check("room-a", "ann", fresh);
    EXPECT_EQ(passed.fault, TokenFault::None);
    EXPECT_EQ(passed.nonce, nonce);
}

TEST(FleetKey, ReadsSixtyFourHexDigitsAndNamesTheFaultWithoutTheText) {
    std::string error;
    const std::string hex(64, 'a');
    // Surrounding spaces and the line break are ignored, as when a key is read from a file.
    ASSERT_TRUE(parseFleetKey("  " + hex + "\n", error));
    EXPECT_EQ(parseFleetKey(hex, error)->at(0), 0xaa);
    for (const std::string& bad : {std::string(62, 'a'), std::string(64, 'g'), std::string()}) {
        // Cleared so that the message left by the previous bad key cannot satisfy this case.
        error.clear();
        EXPECT_FALSE(parseFleetKey(bad, error)) << bad;
        EXPECT_EQ(error, "a fleet key is 64 hex digits (32 bytes)");
    }
    EXPECT_EQ(fingerprint(kKey).size(), 8u);
    EXPECT_NE(fingerprint(kKey), fingerprint(FleetKey{}));
}

}  // namespace
}  // namespace fleet
