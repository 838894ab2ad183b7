#include "fighters/fight_rules.hpp"

namespace fight {

int grabOdds(int gameMode, bool isBot) {
    if (gameMode == 0) return isBot ? 10 : 6;
    return isBot ? 4 : 3;
}

Combo afterStrike(Combo combo, bool rightHand) {
    if (rightHand != combo.right) return {rightHand, combo.count + 1};
    return {combo.right, 0};
}

bool grabAllowed(const GrabCheck& check) {
    return !check.attackerBusy && !check.victimBusy &&
           check.attackerActionTimer > kGrabActionTime &&
           check.victimActionTimer > kGrabActionTime && check.distance < kGrabDistance;
}

bool tapReachesFighter(float distance, bool flying) {
    return distance < kTapReach && !flying;
}

bool tapReachesMinion(float distance) {
    return distance < kTapReach;
}

int landingDamage(bool isBot) {
    return isBot ? 5 : 3;
}

bool botLocksOn(int gameMode, float ownMaxHealth, float otherMaxHealth, bool otherIsBot,
                engine::Random& random) {
    if (gameMode == 0) return ownMaxHealth >= 8.0f && otherMaxHealth >= 8.0f;
    return random.range(0, otherIsBot ? 7 : 11) == 0;
}

}  // namespace fight
