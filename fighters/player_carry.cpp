// Carrying and throwing fighters.
#include "engine/device.hpp"
#include "fighters/player_manager.hpp"

void PlayerManager::carried(int /*id*/) {}

void PlayerManager::releaseRPC() {
    beingCarried = false;
    carriedBy = nullptr;
}

void PlayerManager::release() {}

void PlayerManager::init() {}

void PlayerManager::carryScheduling() {}

void PlayerManager::carryLateSteps() {}
