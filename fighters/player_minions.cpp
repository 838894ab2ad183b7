// The fighter as its minions' relay and as their hunter: the capture and target RPCs that
// minions send through their master's view, the punch on a locked minion, the lock on
// foreign minions by contact, and the tally of the fighter's group.
#include "anim/animator.hpp"
#include "arena/minion_script.hpp"
#include "engine/device.hpp"
#include "fighters/fight_rules.hpp"
#include "fighters/fighter_sound.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_manager.hpp"
#include "match/minion_ids.hpp"
#include "match/statics.hpp"
#include "netsync/network_view.hpp"

namespace {
constexpr float kGroupSampleInterval = 1.0f;

MinionScript* registeredMinion(engine::Device& device, int minionId) {
    return Statics::of(device).minions[static_cast<std::size_t>(minionId)].get();
}
}  // namespace

// ---- operations the minions call

void PlayerManager::captureM(MinionScript& minion, bool isDead) {
    if (auto* v = view()) v->rpc("captureMinion", {minion.minionID, isDead ? -1 : viewId()});
}

void PlayerManager::setMinionTarget(int minionID, int targetMinionID) {
    if (auto* v = view()) v->rpc("setMinionTargetRPC", {minionID, targetMinionID});
}

void PlayerManager::captureAll() {
    for (int id = 0; id < minion_ids::kFirstWave; ++id)
        if (auto* v = view()) v->rpc("captureMinion", {id, viewId()});
}

// ---- RPC handlers (minion ids arrive from other devices: out-of-range ones are refused
// before they index the registry)

void PlayerManager::setMinionTargetRPC(int minionID, int targetMinionID) {
    if (!Statics::isMinionId(minionID) ||
        (targetMinionID != -1 && !Statics::isMinionId(targetMinionID))) {
        device().log().warn("setMinionTargetRPC refused: minion ids {} / {} out of range", minionID,
                            targetMinionID);
        return;
    }
    MinionScript* minion = registeredMinion(device(), minionID);
    if (!minion) return;
    if (targetMinionID == -1) {
        minion->state = MinionScript::kFollow;
        minion->targetEnemy = nullptr;
        return;
    }
    minion->state = MinionScript::kAttack;
    MinionScript* target = registeredMinion(device(), targetMinionID);
    minion->targetEnemy = engine::Ref<engine::GameObject>(target ? &target->gameObject() : nullptr);
}

void PlayerManager::captureMinion(int minionId, int id) {
    if (!Statics::isMinionId(minionId)) {
        device().log().warn("captureMinion refused: minion id {} out of range", minionId);
        return;
    }
    if (MinionScript* target = locked.get();
        target && target == registeredMinion(device(), minionId)) {
        if (auto* a = animator()) a->setBool("attack", false);
        locked = nullptr;
    }
    Statics::of(device()).minionMasters[static_cast<std::size_t>(minionId)] = id;
}

// ---- the punch on a locked minion

// The blow of an attack on the locked minion, at the moment the attack animation lands it.
void PlayerManager::hitMinionM() {
    const Statics& statics = Statics::of(device());
    GameManager* gm = GameManager::Instance(device());
    if (isMine() && !isBot && statics.sounds && gm)
        playAnyFighterSound(*this, gm->hitSounds, device().random());
    MinionScript* minion = locked.get();
    if (lockedPlayer || !minion) return;
    spawnHitEffect(minion->transform().position() + glm::vec3(0.0f, 1.0f, 0.0f));
    if (auto* a = minion->animator.get()) a->setTrigger("hit");
    minion->hp -= fight::kMinionPunchDamage;
    if (minion->hp < 1) {
        if (auto* v = view()) v->rpc("captureMinion", {minion->minionID, viewId()});
        if (auto* a = animator()) a->setBool("attack", false);
    }
}

// ---- locks on foreign minions (the owning copy locks; every copy releases)

bool PlayerManager::isForeignMinion(const MinionScript& minion) const {
    return minion.master.get() != this;
}

bool PlayerManager::lockOnMinion(engine::Component& other, float distance) {
    MinionScript* minion = MinionScript::ofCollider(other);
    if (!minion || !isForeignMinion(*minion)) return false;
    if (!isBot && distance < fight::kCloseContact) minionTutorial();
    if (!locked) locked = engine::Ref<MinionScript>(minion);
    return true;
}

bool PlayerManager::releaseMinionLock(engine::Component& other) {
    MinionScript* minion = MinionScript::ofCollider(other);
    if (!minion || !isForeignMinion(*minion) || locked.get() != minion) return false;
    locked = nullptr;
    return true;
}

// ---- the tally

// Once play has started, the group size is noted every second of play.
void PlayerManager::minionTallyStep() {
    minionTally.notePeak(minionCount);
    const GameManager* gm = GameManager::Instance(device());
    if (!gm || !gm->minionsInstantiated) return;
    minionTally.sinceSample += device().time().deltaTime;
    if (minionTally.sinceSample < kGroupSampleInterval) return;
    minionTally.sinceSample -= kGroupSampleInterval;
    minionTally.groupBySecond.push_back(minionCount);
}
