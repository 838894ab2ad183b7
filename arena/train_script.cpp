/*
 * Turns trigger contacts into damage: onTriggerEnter looks for a fighter at the root of the
 * touching hierarchy, decides by tag, ownership and game mode whether the contact counts, and
 * runOver deals the hit and tallies the kill.
 */
#include "arena/train_script.hpp"

#include "arena/train_run.hpp"
#include "engine/device.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_modes.hpp"
#include "match/statics.hpp"

namespace {
PlayerManager* fighterAtRoot(engine::Component& collider) {
    return collider.transform().root().gameObject().getComponent<PlayerManager>();
}
}  // namespace

void trainScript::onTriggerEnter(engine::Component& other) {
    engine::GameObject& object = other.gameObject();
    PlayerManager* fighter = fighterAtRoot(other);
    if (!fighter) return;
    const bool hand = object.compareTag("Hand") && fighter->isMine();
    const bool body =
        object.compareTag("Player") && gameModeRules(Statics::of(device())).trainHitsBodies;
    if (hand || body) runOver(*fighter);
}

void trainScript::runOver(PlayerManager& fighter) {
    const PlayerManager* thrower = fighter.lastThrower.get();
    // Read before the hit, so a second contact with a fighter already at 0 adds no kill. The check
    // afterwards needs hitPlayer to have lowered Health by the time it returns.
    const bool wasStanding = fighter.Health > 0.0f;
    fighter.hitPlayer(kDamage, thrower ? thrower->viewId() : 0);
    if (wasStanding && fighter.Health <= 0.0f) ++fighter.tally.trainKills;
}

void registerTrain(engine::Registry& registry) {
    registry.add<trainScript>("trainScript");
    registerTrainRun(registry);
}
