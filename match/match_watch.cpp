#include "match/match_watch.hpp"

#include "arena/minion_rules.hpp"
#include "arena/minion_script.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_manager.hpp"
#include "match/state_hash.hpp"
#include "match/statics.hpp"

namespace {
constexpr int kFollowState = 0;

// A fighter that cannot move of its own will, or waits on the ad pad by choice (a pad holds
// its player still until the ad ends), is not stuck.
bool helpless(const PlayerManager& fighter) {
    const engine::GameObject* stun = fighter.stunEffect.get();
    return !fighter.startedUp() || fighter.Health <= 0.0f || fighter.beingCarried ||
           fighter.onReward || fighter.holdingPlayer != 0 ||
           (stun != nullptr && stun->activeSelf()) ||
           fighter.ragdollMode() != physics::RagdollMode::Active;
}

bool awayFromSlot(const MinionScript& minion) {
    return minion.master.get() != nullptr && minion.state == kFollowState &&
           minion.distanceToMaster > minion_rules::kFollowWalk;
}

const PlayerManager* inPlay(const engine::GameObject* object) {
    if (!object || !object->activeInHierarchy() || object->isBeingDestroyed() ||
        !object->compareTag("Player"))
        return nullptr;
    return object->getComponent<PlayerManager>();
}

void restart(MatchWatch& watch, const engine::Device& device) {
    watch.hashes.clear();
    watch.stuck.clear();
    watch.blows.clear();
    watch.sceneId = device.currentSceneId();
    watch.startedAt = device.time().unscaledTime;
    watch.seconds = 0;
}
}  // namespace

void MatchWatchSystem::afterLateUpdate() {
    if (GameManager::Instance(device_) == nullptr) return;
    MatchWatch& watch = MatchWatch::of(device_);
    if (watch.sceneId != device_.currentSceneId()) restart(watch, device_);
    const double now = watch.elapsed(device_);
    watchFighters(watch, now);
    watchMinions(watch, now);
    if (now + 1e-6 >= watch.seconds + 1) {
        watch.hashes.push_back(matchStateHash(device_));
        ++watch.seconds;
    }
}

// Standing in a fight: dealing blows or taking them since the last frame.
bool MatchWatchSystem::inAFight(MatchWatch& watch, const PlayerManager& fighter) {
    const MatchWatch::Blows now{fighter.tally.punches, fighter.tally.grabs, fighter.Health};
    auto [it, fresh] = watch.blows.try_emplace(fighter.viewId(), now);
    if (fresh || it->second == now) return false;
    it->second = now;
    return true;
}

// The fighters come from the registry they enter as they start (a fighter not yet started
// stands excused anyway): no search of the scene's objects every frame.
void MatchWatchSystem::watchFighters(MatchWatch& watch, double now) {
    for (const auto& entry : Statics::of(device_).listem)
        if (const PlayerManager* fighter = inPlay(entry.second.get())) {
            const bool excused = inAFight(watch, *fighter) || helpless(*fighter);
            watch.stuck.fighter(fighter->viewId(), fighter->Nickname,
                                fighter->transform().position(), excused, now);
        }
}

void MatchWatchSystem::watchMinions(MatchWatch& watch, double now) {
    for (const auto& ref : Statics::of(device_).minions)
        if (const MinionScript* minion = ref.get(); minion && minion->minionID >= 0) {
            const bool away = awayFromSlot(*minion);
            const glm::vec3 where = away ? minion->transform().position() : glm::vec3(0.0f);
            watch.stuck.minion(minion->minionID, where, away, now);
        }
}

void installMatchWatch(engine::Device& device) {
    if (device.findSystem<MatchWatchSystem>() == nullptr)
        device.addSystem<MatchWatchSystem>(device);
}
