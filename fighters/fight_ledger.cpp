/*
 * Builds the summary from two sources: lines copied when a fighter goes, and live fighters read at
 * the moment of the call. enterScene has to run before a scene's first keep, or that line is
 * cleared with the old ones; repeating it with the same id changes nothing.
 */
#include "fighters/fight_ledger.hpp"

#include <algorithm>

#include "fighters/player_manager.hpp"

FightLine fightLineOf(const PlayerManager& fighter) {
    return {fighter.Nickname, fighter.isBot, fighter.viewId(),
            fighter.kills,    fighter.tally, fighter.minionTally};
}

void FightLedger::enterScene(int sceneId) {
    if (sceneId == sceneId_) return;
    sceneId_ = sceneId;
    kept_.clear();
}

void FightLedger::keep(const PlayerManager& fighter) {
    if (!fighter.startedUp()) return;
    kept_.push_back(fightLineOf(fighter));
}

std::vector<FightLine> FightLedger::lines(engine::Device& device) const {
    std::vector<FightLine> out = kept_;
    std::vector<const PlayerManager*> live;
    for (engine::GameObject* object : device.findGameObjectsWithTag("Player"))
        if (const auto* f = object->getComponent<PlayerManager>(); f && f->startedUp())
            live.push_back(f);
    // The tag search promises no room order, so the live fighters are sorted here.
    std::sort(live.begin(), live.end(),
              [](const auto* a, const auto* b) { return a->roomIndex < b->roomIndex; });
    for (const PlayerManager* f : live) out.push_back(fightLineOf(*f));
    return out;
}
