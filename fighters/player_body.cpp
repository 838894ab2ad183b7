// The fighter's body, agent and presentation: what the rest of the fighter reaches through
// the engine's layers.
#include "anim/animator.hpp"
#include "engine/device.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_manager.hpp"
#include "match/ui_text.hpp"

void PlayerManager::bodySetUp() {}

void PlayerManager::enableAgent(bool /*enabled*/) {}

void PlayerManager::agentFollowsThrowState() {}

bool PlayerManager::groundBelow(float /*distance*/) const {
    return true;
}

glm::vec4 PlayerManager::skinColour() const {
    return materialColour(device(), skinMaterial);
}

void PlayerManager::fitOutfit() {}

void PlayerManager::setHudName(const std::string& name) {
    if (auto* hud = ui.get()) hud->sendMessage("SetName", name);
}

void PlayerManager::resizeHealthBar() {
    GameManager* gm = GameManager::Instance(device());
    if (!gm || maxHealth <= 0.0f) return;
    setWidth(gm->healthBar.get(), 50.0f + 237.0f * Health / maxHealth);
}

void PlayerManager::decayEscapeSlider() {
    if (auto* slider = saveTap.get()) decaySlider(*slider, device().time().deltaTime / 3.0f, 0.1f);
}

engine::GameObject* PlayerManager::clockLabel() const {
    auto* board = device().find("gameTime");
    return board;
}

void PlayerManager::playDeathTune() {}

void PlayerManager::stopMusicAndPlayEnd() {}
