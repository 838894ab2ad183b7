#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "fleet/fleet_key.hpp"

namespace fleet {

using WallClock = std::function<std::chrono::system_clock::time_point()>;

enum class TokenFault { None, Malformed, Forged, Expired, Replayed };
// "malformed", "forged", ... as a refusal says it.
std::string_view tokenFaultName(TokenFault fault);

struct TokenCheck {
    TokenFault fault = TokenFault::Malformed;
    std::string nonce;  // of a token that passed
};

// Tickets into one room for one nickname: an expiry and a random nonce, signed with the
// fleet's key (HMAC-SHA-512-256). The servers of a fleet share wall time closely enough for
// the expiry to hold; each server takes a nonce once.
class JoinTokens {
  public:
    static constexpr std::chrono::seconds kDefaultLifetime{30};

    explicit JoinTokens(const FleetKey& key, std::chrono::milliseconds lifetime = kDefaultLifetime,
                        WallClock clock = std::chrono::system_clock::now);
    ~JoinTokens();
    JoinTokens(const JoinTokens&) = delete;
    JoinTokens& operator=(const JoinTokens&) = delete;

    // 32 hex digits of fresh randomness.
    static std::string freshNonce();
    // The token's text (hex), for `room` and `nickname`, carrying `nonce` (freshNonce()).
    std::string issue(std::string_view room, std::string_view nickname, std::string_view nonce);
    // Checks the token and, when it passes, uses its nonce up.
    TokenCheck check(std::string_view room, std::string_view nickname, std::string_view token);
    std::chrono::milliseconds lifetime() const { return lifetime_; }
    // A private room's name for its code: a digest under the fleet's key, so that every
    // server gives one code the same name and nobody without the key learns a code from it.
    std::string privateRoomName(std::string_view code) const;

  private:
    void forgetExpired(std::chrono::system_clock::time_point now);

    FleetKey key_;
    std::chrono::milliseconds lifetime_;
    WallClock clock_;
    // Nonces taken, until their tokens would have expired anyway; swept once a second.
    std::unordered_map<std::string, std::chrono::system_clock::time_point> used_;
    std::chrono::system_clock::time_point nextSweep_{};
};

}  // namespace fleet
