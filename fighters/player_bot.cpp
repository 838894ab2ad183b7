// What differs for bots: set-up, targets, patrol and removal.
#include "arena/shuffle_list_extensions.hpp"
#include "engine/device.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_manager.hpp"
#include "match/score_manager.hpp"
#include "match/statics.hpp"

void PlayerManager::botStartUp() {
    GameManager* gm = GameManager::Instance(device());
    if (gm && roomIndex >= 0 && roomIndex < static_cast<int>(gm->botNames.size()))
        Nickname = gm->botNames[static_cast<std::size_t>(roomIndex)];
    setHudName(Nickname);
    selectedModelPrefab = device().random().range(0, 54);
    if (auto* board = Statics::of(device()).scoreManager.get())
        board->colorList[Nickname] = skinColour();
    if (gm) gm->kills[Nickname] = kills;
}

void PlayerManager::botFrameSteps() {}

void PlayerManager::killBot() {
    device().destroy(gameObject());
}
