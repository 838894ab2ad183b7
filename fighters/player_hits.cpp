// Lock-on by contact, hand strikes, hits on fighters and minions, knock-outs and the text
// pops over a fighter.
#include <array>
#include <utility>

#include "anim/animator.hpp"
#include "arena/camera_shake.hpp"
#include "arena/minion_script.hpp"
#include "engine/device.hpp"
#include "fighters/fight_rules.hpp"
#include "fighters/fighter_sound.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_manager.hpp"
#include "match/statics.hpp"
#include "match/ui_text.hpp"
#include "netsync/network_view.hpp"

namespace {

// The contact or strike may report a child part of a fighter, so the search climbs the parents;
// the result is null when the object belongs to no fighter.
PlayerManager* fighterOf(engine::GameObject& object) {
    return object.getComponentInParent<PlayerManager>();
}

// The live fighter registered under a view id on this device, or nullptr.
PlayerManager* registeredFighter(engine::Device& device, int viewId) {
    if (viewId == 0) return nullptr;
    const auto& listem = Statics::of(device).listem;
    const auto found = listem.find(viewId);
    if (found == listem.end()) return nullptr;
    // An entry can outlive its fighter: the id may still be listed while its reference is already
    // empty, so finding the key alone is not enough.
    engine::GameObject* object = found->second.get();
    return object ? object->getComponent<PlayerManager>() : nullptr;
}

float distanceBetween(const engine::Component& a, const engine::GameObject& b) {
    return glm::distance(a.transform().position(), b.transform().position());
}

}  // namespace

// ---- lock-on (the owning copy only)

void PlayerManager::onTriggerEnter(engine::Component& other) {
    if (!startedUp_ || !isMine()) return;
    engine::GameObject& b = other.gameObject();
    const float distance = distanceBetween(*this, b);
    PlayerManager* fighter = b.compareTag("Player") ? fighterOf(b) : nullptr;
    // A fighter in range wins over minions and gifts: the minion lock is dropped even when a
    // fighter lock already exists, and that older lock is kept. A fighter at or beyond the lock
    // distance falls through to the checks below.
    if (fighter && fighter != this && distance < fight::kLockDistance) {
        locked = nullptr;
        if (!lockedPlayer) lockOnFighter(*fighter);
        return;
    }
    // A contact that the minion lock takes goes no further, so it is never tested as a gift box.
    if (lockOnMinion(other, distance)) return;
    giftContact(b, distance);
}

void PlayerManager::lockOnFighter(PlayerManager& other) {
    if (!isBot) {
        lockedPlayer = engine::Ref<PlayerManager>(other);
        return;
    }
    // A bot does not lock on automatically: the mode rules, both health ceilings and a random draw
    // decide, and a refusal sends it to a patrol point instead.
    if (fight::botLocksOn(gameModeRules(Statics::of(device())), maxHealth, other.maxHealth,
                          other.isBot, device().random()))
        lockedPlayer = engine::Ref<PlayerManager>(other);
    else
        setPatrolPos(false);
}

// A human re-acquires its lock on every physics step while in contact.
void PlayerManager::onTriggerStay(engine::Component& other) {
    if (!startedUp_ || isBot || !isMine()) return;
    engine::GameObject& b = other.gameObject();
    if (!b.compareTag("Player")) return;
    PlayerManager* fighter = fighterOf(b);
    // Range is measured again at every step, so a contact that began too far away for
    // onTriggerEnter can still become a lock once the two fighters close in.
    if (!fighter || fighter == this || distanceBetween(*this, b) >= fight::kLockDistance) return;
    locked = nullptr;
    if (!lockedPlayer) lockedPlayer = engine::Ref<PlayerManager>(fighter);
}

void PlayerManager::refreshStayHearing(bool mine) {
    // Mirrors the guard at the top of onTriggerStay, so the event is requested only where the
    // handler would act on it. Call it again whenever start-up, bot status or ownership changes,
    // or a human stops re-acquiring its lock.
    setHandlesTriggerStay(startedUp_ && !isBot && mine);
}

// A bot keeps its fighter lock when the contact ends.
void PlayerManager::onTriggerExit(engine::Component& other) {
    if (releaseMinionLock(other)) return;
    engine::GameObject& b = other.gameObject();
    if (!isBot && b.compareTag("Player") && lockedPlayer && fighterOf(b) == lockedPlayer.get())
        lockedPlayer = nullptr;
}

// ---- strikes

void PlayerManager::hitMinion() {
    PlayerManager* victim = lockedPlayer.get();
    if (!victim) return;
    const int odds = fight::grabOdds(gameModeRules(Statics::of(device())), isBot);
    // Zero is the only winning draw, so larger odds make a grab rarer.
    const bool lucky = device().random().range(0, odds) == 0;
    // The fields are filled by position: both action timers, the distance, then whether this
    // fighter and the victim are busy. Busy means carrying or being carried; keep the order in
    // step with the struct.
    const fight::GrabCheck check{
        actionTimer, victim->actionTimer,
        glm::distance(transform().position(), victim->transform().position()),
        holdingPlayer != 0 || beingCarried, victim->holdingPlayer != 0 || victim->beingCarried};
    if (lucky && fight::grabAllowed(check))
        grab(*victim);
    else
        punch(*victim);
}

void PlayerManager::grab(PlayerManager& victim) {
    // The timer is an input of the grab check, so restarting it here affects when the next grab is
    // allowed. Clearing "attack" below also ends the lunge and the turn toward the target, which
    // both run only while that flag is set.
    actionTimer = 0.0f;
    if (auto* a = animator()) a->setBool("attack", false);
    throwRoll(victim);
    if (isBot && gameModeRules(Statics::of(device())).botsCarryToThrowPoint)
        botGrabFollowUp(victim);
}

void PlayerManager::punch(PlayerManager& victim) {
    const Statics& statics = Statics::of(device());
    // Only the device whose own human strikes shakes its camera. A positive duration also makes
    // camFollow leave the camera to the shake.
    if (isMine() && !isBot && statics.vibrations)
        if (GameManager* gm = GameManager::Instance(device()))
            if (auto* shaker = gm->camShake.get())
                if (auto* shake = shaker->getComponent<CameraShake>())
                    shake->shakeDuration = fight::kPunchShake;
    // Against a victim that is carrying or carried, a bot gives up its lock and walks off without
    // dealing damage, while a human's punch still lands.
    if (victim.holdingPlayer != 0 || victim.beingCarried) {
        if (isBot) {
            lockedPlayer = nullptr;
            setPatrolPos(true);
            return;
        }
    }
    ++tally.punches;
    victim.hitPlayer(fight::kPunchDamage, viewId());
}

// ---- hits on this fighter

void PlayerManager::hitPlayer(int damage, int playerID) {
    // The health loss happens in the RPC handler, not here. land() compares Health before and
    // after this call, so its knock-out count depends on the handler having run on this device by
    // the time the call returns.
    if (auto* v = view()) v->rpc("hitPlayerRPC", {damage, playerID});
    // Sound and haptics are for the victim's own player: they run only if the calling device owns
    // this fighter and it is not a bot.
    if (!isMine() || isBot) return;
    const Statics& statics = Statics::of(device());
    if (statics.sounds)
        if (GameManager* gm = GameManager::Instance(device()))
            playAnyFighterSound(*this, gm->hitSounds2, device().random(), fight::kVictimHitVolume);
    hapticPulse(device(), engine::HapticType::MediumImpact);
}

// Runs on every device on this fighter's copy. Damage and attacker come from the network:
// a negative damage or a fighter hitting itself is refused.
void PlayerManager::hitPlayerRPC(int damage, int playerID) {
    // Zero damage passes, and so does player id 0, which stands for a hit without an attacker: it
    // costs health but gives no push and no credit.
    if (damage < 0 || (playerID != 0 && playerID == viewId())) {
        device().log().warn("hitPlayerRPC refused on fighter {}: damage {} by {}", viewId(), damage,
                            playerID);
        return;
    }
    device().log().debug("hitRPC {}", viewId());
    if (auto* head = headPos.get()) spawnHitEffect(head->transform().position());
    PlayerManager* attacker = nullptr;
    if (playerID != 0) {
        attacker = registeredFighter(device(), playerID);
        // An attacker unknown on this device ends the hit after the effect has been shown: no push
        // and no health loss here.
        if (!attacker) return;
        glm::vec3 away = transform().position() - attacker->transform().position();
        // Two fighters on the same spot have no direction between them, and normalizing a zero
        // vector would give NaN positions; a zero direction simply leaves the fighter in place.
        away = glm::length(away) > 0.0f ? glm::normalize(away) : glm::vec3(0.0f);
        setSpineVelocity(fight::kHitImpulse * away);
        startRoutine(knockBack(away));
    }
    // Taken before the subtraction, because Health is not clamped at zero. With Health 5, a hit of
    // 10 leaves -5 and knocks out; another 10 gives -15, but wasStanding is then false and nothing
    // is credited.
    const bool wasStanding = Health > 0.0f;
    Health -= static_cast<float>(damage);
    // A fighter is knocked out once: later hits on a fighter already down credit nobody.
    if (Health > 0.0f || !wasStanding) return;
    knockOut(attacker, playerID);
}

// The direction is taken by value because the routine lives on across frames, after the caller's
// local vector is gone.
engine::Routine PlayerManager::knockBack(glm::vec3 direction) {
    const double started = device().time().time;
    while (device().time().time - started < fight::kKnockBackTime) {
        const glm::vec3 here = transform().position();
        // The target is recomputed from the current position each frame, so the push adds to other
        // movement instead of pulling toward a fixed point. With a unit direction, one frame moves
        // the fighter at most one unit, however long the frame.
        transform().setPosition(engine::math::moveTowards(
            here, here + direction, fight::kKnockBackSpeed * device().time().deltaTime));
        co_await engine::NextFrame{};
    }
}

void PlayerManager::knockOut(PlayerManager* attacker, int attackerId) {
    ++tally.knockOuts;
    Statics& statics = Statics::of(device());
    // The victim's minions pass to the attacker by id only; empty slots and ids outside the valid
    // range are skipped, which keeps the array index in bounds. Without an attacker, 0 is written
    // as the master.
    for (const auto& slot : minions)
        if (const MinionScript* minion = slot.get();
            minion && Statics::isMinionId(minion->minionID))
            statics.minionMasters[static_cast<std::size_t>(minion->minionID)] = attackerId;
    if (attacker) attacker->creditKill(*this);
}

void PlayerManager::creditKill(PlayerManager& /*victim*/) {
    GameManager* gm = GameManager::Instance(device());
    if (Statics::of(device()).sounds && gm) playFighterSound(*this, gm->throwSound);
    textPop("KILL");
    ++killCount;
    // Must come before the increment of kills: replayKillPanel recognizes the first kill by a
    // count still below one.
    if (isMine() && !isBot) replayKillPanel();
    ++kills;
    if (gm) gm->kills[Nickname] = kills;
}

// The panel around the kill counter replays its animation for the first kill, and for a
// later one only while it is not held open.
void PlayerManager::replayKillPanel() {
    GameManager* gm = GameManager::Instance(device());
    engine::GameObject* text = gm ? gm->killText.get() : nullptr;
    engine::Transform* parent = text ? text->transform().parent() : nullptr;
    auto* panelAnimator = parent ? parent->gameObject().getComponent<anim::Animator>() : nullptr;
    if (!panelAnimator) return;  // a counter without a panel of its own
    engine::GameObject& panel = parent->gameObject();
    // Example: the first kill arrives with kills at 0, clears "stay" and replays. The second
    // arrives with 1, replays and sets "stay". A third then leaves the panel alone until something
    // clears the flag.
    if (kills < 1) {
        panelAnimator->setBool("stay", false);
        // Switching the panel off and on again is what restarts its animation.
        panel.setActive(false);
        panel.setActive(true);
    } else if (!panelAnimator->getBool("stay")) {
        panel.setActive(false);
        panel.setActive(true);
        panelAnimator->setBool("stay", true);
    }
}

void PlayerManager::spawnHitEffect(const glm::vec3& position) const {
    if (hitEffect.empty()) return;
    if (engine::GameObject* effect = device().instantiate(hitEffect.name, position))
        device().destroy(*effect, 1.0f);
}

// ---- text pops

namespace {
// Pairs the exact pop text with the name of its badge under the HUD. A text missing from this
// table still runs the pop, but shows no badge.
constexpr std::array<std::pair<const char*, const char*>, 5> kPopGraphics{{
    {"BOMB!", "PopBomb"},
    {"HEAL", "PopHeal"},
    {"SIZE", "PopSize"},
    {"COMBO", "PopCombo"},
    {"KILL", "PopKill"},
}};
constexpr float kPopShownFor = 1.2f;

engine::GameObject* hudPart(const engine::Ref<engine::GameObject>& hud, const char* name) {
    engine::GameObject* root = hud.get();
    engine::Transform* part = root ? root->transform().find(name) : nullptr;
    return part ? &part->gameObject() : nullptr;
}
}  // namespace

void PlayerManager::textPop(std::string text) {
    lastPop = text;
    engine::GameObject* pop = hudPart(ui, "Pop");
    if (pop) {
        pop->setActive(false);
        setLabel(pop, "");
    }
    // All badges go off before the matching one comes on, so a new text never shares the display
    // with an older badge, and a repeated text starts its badge afresh.
    for (const auto& [popText, graphic] : kPopGraphics)
        if (engine::GameObject* g = hudPart(ui, graphic)) g->setActive(false);
    for (const auto& [popText, graphic] : kPopGraphics)
        if (text == popText)
            if (engine::GameObject* g = hudPart(ui, graphic)) g->setActive(true);
    if (pop) pop->setActive(true);
    // The pop has no animation of its own to end it: it hides itself a moment later.
    cancelInvoke("disablePop");
    // With the earlier timer cancelled, a pop at 0 s followed by one at 1 s hides at 2.2 s;
    // otherwise the first timer would cut the second pop short at 1.2 s.
    invoke("disablePop", kPopShownFor);
}

// The badge goes with the text: a badge left shown would replay its pop whenever its display
// came back.
void PlayerManager::disablePop() {
    if (engine::GameObject* pop = hudPart(ui, "Pop")) pop->setActive(false);
    for (const auto& [popText, graphic] : kPopGraphics)
        if (engine::GameObject* g = hudPart(ui, graphic)) g->setActive(false);
}
