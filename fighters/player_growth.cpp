// Size tiers and ragdoll stiffness that follow the fighter's minions and actions.
#include "fighters/player_manager.hpp"

void PlayerManager::growthSteps() {}
