/*
 * Compares the minion registry and the fighters of one device with each other and returns a line
 * of text for each rule that fails. breaches first collects the fighters into a map by view id,
 * then checks the registry against that map, and then the fighters one by one. The map holds plain
 * pointers into the scene, so it serves for a single call. An empty result means that every check
 * passed.
 */
#include "match/match_invariants.hpp"

#include <fmt/format.h>

#include <map>

#include "fighters/player_manager.hpp"
#include "match/statics.hpp"

namespace {

using Fighters = std::map<int, PlayerManager*>;  // by view id

// View id 0 is left out because the checks below read 0 as nobody.
Fighters liveFighters(engine::Device& device) {
    Fighters fighters;
    for (engine::GameObject* object : device.findGameObjectsWithTag("Player")) {
        auto* fighter = object->getComponent<PlayerManager>();
        if (fighter != nullptr && fighter->viewId() != 0) fighters[fighter->viewId()] = fighter;
    }
    return fighters;
}

void checkRegistry(const Statics& statics, const Fighters& fighters,
                   std::vector<std::string>& out) {
    for (int id = 0; id < Statics::kMinionSlots; ++id) {
        // Both 0 and -1 count as no master; another value must be a view id in the map.
        const int master = statics.minionMasters[static_cast<std::size_t>(id)];
        if (master != 0 && master != -1 && !fighters.contains(master))
            out.push_back(fmt::format("minion {} names fighter {}, which is gone", id, master));
    }
}

// The minions that have joined the fighter. The registry may name it a frame earlier: a
// minion follows a change of master on its next frame.
int minionsHeldBy(const PlayerManager& fighter) {
    int count = 0;
    for (const auto& minion : fighter.minions) count += minion ? 1 : 0;
    return count;
}

void checkCarry(int view, const PlayerManager& fighter, const Fighters& fighters,
                std::vector<std::string>& out) {
    // If fighter 5 holds 7, then 7 must be in the map and its carriedBy must point back to 5.
    if (fighter.holdingPlayer != 0) {
        auto carried = fighters.find(fighter.holdingPlayer);
        if (carried == fighters.end() || carried->second->carriedBy.get() != &fighter)
            out.push_back(fmt::format("fighter {} holds {}, who is not carried by it", view,
                                      fighter.holdingPlayer));
    }
    // The same link from the other end: if 7 points to carrier 5 but 5 now holds 9, the line is
    // about 7.
    if (const PlayerManager* carrier = fighter.carriedBy.get();
        carrier != nullptr && carrier->holdingPlayer != view) {
        out.push_back(fmt::format("fighter {} is carried by {}, who holds {}", view,
                                  carrier->viewId(), carrier->holdingPlayer));
    }
}

void checkFighter(int view, const PlayerManager& fighter, const Fighters& fighters,
                  std::vector<std::string>& out) {
    checkCarry(view, fighter, fighters, out);
    if (fighter.Health > fighter.maxHealth)
        out.push_back(fmt::format("fighter {} has health {} above its ceiling {}", view,
                                  fighter.Health, fighter.maxHealth));
    if (const int held = minionsHeldBy(fighter); fighter.minionCount != held)
        out.push_back(fmt::format("fighter {} counts {} minions and holds {}", view,
                                  fighter.minionCount, held));
    // The test is strict, so a height of exactly -2 passes.
    if (const float y = fighter.transform().position().y; y < MatchInvariants::kFloorY)
        out.push_back(fmt::format("fighter {} is at height {}, under the floor", view, y));
}

}  // namespace

std::vector<std::string> MatchInvariants::breaches(engine::Device& device) {
    std::vector<std::string> out;
    const Statics& statics = Statics::of(device);
    const Fighters fighters = liveFighters(device);
    checkRegistry(statics, fighters, out);
    for (const auto& [view, fighter] : fighters) checkFighter(view, *fighter, fighters, out);
    return out;
}
