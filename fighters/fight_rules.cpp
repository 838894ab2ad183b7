/*
 * Decisions computed from the arguments alone; the caller stores the returned Combo and passes it
 * back with the next strike.
 */
#include "fighters/fight_rules.hpp"

namespace fight {

int grabOdds(const GameModeRules& mode, bool isBot) {
    return isBot ? mode.botGrabOdds : mode.humanGrabOdds;
}

// From {false, 0}, right gives {true, 1}, then left {false, 2}, then left again {false, 0}.
Combo afterStrike(Combo combo, bool rightHand) {
    if (rightHand != combo.right) return {rightHand, combo.count + 1};
    return {combo.right, 0};
}

bool grabAllowed(const GrabCheck& check) {
    // The comparisons are strict: a timer of exactly 4 seconds or a distance of exactly 3 refuses
    // the grab.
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

// A rule of odds 1 draws nothing, so the minion modes leave the random sequence untouched.
bool botLocksOn(const GameModeRules& mode, float ownMaxHealth, float otherMaxHealth,
                bool otherIsBot, engine::Random& random) {
    // Health is tested before the odds, so a refused pair draws no random number either.
    const BotLockRule& rule = mode.botLock;
    if (ownMaxHealth < rule.minCeiling || otherMaxHealth < rule.minCeiling) return false;
    const int odds = otherIsBot ? rule.oddsOnBot : rule.oddsOnHuman;
    return odds <= 1 || random.range(0, odds) == 0;
}

}  // namespace fight
