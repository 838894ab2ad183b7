// The follow camera of the local fighter.
#include "fighters/player_manager.hpp"

void PlayerManager::cameraLateSteps() {}
