// Hits on fighters and the text pops over them.
#include "engine/device.hpp"
#include "fighters/player_manager.hpp"
#include "netsync/network_view.hpp"

void PlayerManager::hitPlayer(int damage, int playerID) {
    if (auto* v = view()) v->rpc("hitPlayerRPC", {damage, playerID});
}

void PlayerManager::hitPlayerRPC(int damage, int /*playerID*/) {
    Health -= static_cast<float>(damage);
}

void PlayerManager::textPop(std::string text) {
    lastPop = std::move(text);
}

void PlayerManager::disablePop() {
    lastPop.clear();
}

void PlayerManager::hitMinionM() {}
