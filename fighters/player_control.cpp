// A human's control of its fighter: joystick, taps, the escape slider and the tutorials.
#include "engine/device.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_manager.hpp"
#include "match/prefs.hpp"

void PlayerManager::controlSteps() {}

void PlayerManager::faceTargetLateStep() {}

// The first-match tutorial: shown once, 0.3 s after the start, with play paused.
void PlayerManager::tutorialDelay() {
    if (prefs(device()).hasKey("NotFirstTime1")) return;
    prefs(device()).setInt("NotFirstTime1", 1);
    GameManager* gm = GameManager::Instance(device());
    if (!gm) return;
    if (gm->tutorial) gm->tutorial->setActive(false);
    if (gm->firstTutorial1) {
        gm->firstTutorial1->setActive(true);
        device().time().timeScale = 0.0f;
    }
}
