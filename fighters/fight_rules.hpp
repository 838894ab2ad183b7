#pragma once

#include <glm/glm.hpp>

#include "engine/random.hpp"
#include "match/game_modes.hpp"

// The numbers and small decisions of fighting, apart from the fighter so that they read (and
// test) as tables: reach, odds, the combo, the grab conditions, the escape slider.
namespace fight {

// Collision layers: fighter k of a device (its room index) is on kFirstFighterLayer + k; the
// guide balls fly on a layer of their own that touches no fighter.
constexpr int kFirstFighterLayer = 15;
constexpr int kFighterLayers = 7;
constexpr int kGuideLayer = 9;
// A fighter's solid body (what a gift's blast finds) sits on a layer that touches nothing, so
// that it answers queries without pushing or locking anything.
constexpr int kBodyLayer = 10;

// Lock-on and reach.
constexpr float kLockDistance = 5.0f;  // fighter contacts lock below this distance
constexpr float kCloseContact = 1.0f;  // minion tutorial, gift opening
constexpr float kTapReach = 2.0f;      // a tap attacks a target closer than this
constexpr float kLungeStop = 1.0f;     // the lunge stops this close to the target
constexpr float kLungeSpeedFactor = 1.65f;

// Hits.
constexpr float kHandCooldown = 1.0f;
constexpr float kAttackLength = 0.5f;  // "attack" ends once attackTimer passes this
constexpr int kPunchDamage = 2;
constexpr int kMinionPunchDamage = 3;
constexpr float kHitImpulse = 25.0f;
constexpr float kKnockBackSpeed = 2.0f;
constexpr float kKnockBackTime = 0.15f;
constexpr float kPunchShake = 0.025f;
constexpr float kVictimHitVolume = 7.0f;

// Grabs.
constexpr float kGrabActionTime = 4.0f;  // both fighters out of any grab for longer than this
constexpr float kGrabDistance = 3.0f;

// Carry and throw.
constexpr float kPickUpDelay = 0.3f;
constexpr int kCarriedMuscles = 15;
constexpr glm::vec3 kHandPosePosition{-0.15f, -0.5f, 0.2f};
constexpr glm::vec3 kHandPoseAngles{0.0f, 0.0f, -17.0f};
constexpr float kAutomaticThrowDelay = 2.5f;
constexpr float kAgentHold = 1.5f;
constexpr float kGuideForward = 4.0f;
constexpr float kGuideUp = 6.0f;
constexpr float kGuideSpinDegrees = 5.0f;  // per frame
constexpr float kGuideLifetime = 2.0f;
constexpr float kLandingHeight = 0.1f;
constexpr float kStunTime = 2.0f;

// The escape slider.
constexpr float kEscapeStart = 0.1f;
constexpr float kEscapeTap = 0.15f;
constexpr float kEscapeDecayPerSecond = 1.0f / 3.0f;

// "1 in n" for a grab on a hand strike: bots grab less often than humans, and everybody
// grabs more in Arena.
int grabOdds(const GameModeRules& mode, bool isBot);

// The alternating-hand counter: a strike with the other hand than the last counted one
// counts; the same hand twice starts over.
struct Combo {
    bool right = false;
    int count = 0;
};
Combo afterStrike(Combo combo, bool rightHand);

// What a grab needs of the two fighters.
struct GrabCheck {
    float attackerActionTimer = 0.0f;
    float victimActionTimer = 0.0f;
    float distance = 0.0f;
    bool attackerBusy = false;  // carries someone or is carried
    bool victimBusy = false;
};
bool grabAllowed(const GrabCheck& check);

// A free tap attacks a locked fighter only within reach and on the ground.
bool tapReachesFighter(float distance, bool flying);
bool tapReachesMinion(float distance);

// Landing damage of a thrown fighter.
int landingDamage(bool isBot);

// Whether a bot locks onto the fighter it touched: in the minion modes only between fighters
// of health ceiling 8 or more, in Arena by chance (1 in 7 for a bot, 1 in 11 for a human).
bool botLocksOn(const GameModeRules& mode, float ownMaxHealth, float otherMaxHealth,
                bool otherIsBot, engine::Random& random);

}  // namespace fight
