// The fighter's body, agent and presentation: what the rest of the fighter reaches through
// the engine's layers. The fighter keeps the state of its body itself (agent enabled and
// stopped, ragdoll mode, muscle colliders, kinematic body) and passes every change on to the
// engine parts, so the fight reads the same with or without those layers on the device.
#include "anim/animator.hpp"
#include "engine/device.hpp"
#include "fighters/body_parts.hpp"
#include "fighters/fight_rules.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_manager.hpp"
#include "match/ui_text.hpp"

void PlayerManager::bodySetUp() {
    setBodyKinematic(true);
    const int layer = gameObject().layer();
    body_parts::setLayersCollide(device(), layer, layer, false);
    body_parts::isolateLayer(device(), fight::kBodyLayer);
    body_parts::setAgentSpeed(gameObject(), moveSpeed);
}

// ---- the navigation agent

bool PlayerManager::agentActiveAndEnabled() const {
    return body_.agentEnabled && gameObject().activeInHierarchy();
}

bool PlayerManager::agentOnNavMesh() const {
    return agentActiveAndEnabled() && body_parts::agentOnNavMesh(gameObject());
}

void PlayerManager::enableAgent(bool enabled) {
    body_.agentEnabled = enabled;
    body_parts::setAgentEnabled(gameObject(), enabled);
}

void PlayerManager::stopAgent() {
    body_.agentStopped = true;
    body_parts::setAgentStopped(gameObject(), true);
}

void PlayerManager::resumeAgent() {
    body_.agentStopped = false;
    body_parts::setAgentStopped(gameObject(), false);
}

void PlayerManager::setAgentDestination(const glm::vec3& destination) {
    body_.agentDestination = destination;
    body_parts::setAgentDestination(gameObject(), destination);
}

// A fighter stands still while it throws; bots walk on afterwards.
void PlayerManager::agentFollowsThrowState() {
    if (!agentActiveAndEnabled()) return;
    auto* a = animator();
    if (a && a->currentStateName() == "Throw")
        stopAgent();
    else if (isBot)
        resumeAgent();
}

// ---- ragdoll and bodies

void PlayerManager::setRagdollMode(physics::RagdollMode mode) {
    body_.ragdollMode = mode;
    if (auto* r = ragdoll.get()) body_parts::setRagdollMode(*r, mode);
}

void PlayerManager::setCarriedMuscleCollidersEnabled(bool enabled) {
    body_.muscleColliders = enabled;
    if (auto* r = ragdoll.get())
        body_parts::setMuscleCollidersEnabled(*r, fight::kCarriedMuscles, enabled);
}

void PlayerManager::setBodyKinematic(bool kinematic) {
    body_.kinematic = kinematic;
    body_parts::setKinematic(gameObject(), kinematic);
}

void PlayerManager::setSpineVelocity(const glm::vec3& velocity) {
    body_.spineVelocity = velocity;
    if (auto* spine = spineBone.get()) body_parts::setVelocity(*spine, velocity);
}

bool PlayerManager::groundBelow(float /*distance*/) const {
    return true;
}

// ---- presentation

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
    if (auto* slider = saveTap.get())
        decaySlider(*slider, device().time().deltaTime * fight::kEscapeDecayPerSecond,
                    fight::kEscapeStart);
}

engine::GameObject* PlayerManager::clockLabel() const {
    auto* board = device().find("gameTime");
    return board;
}

void PlayerManager::playDeathTune() {}

void PlayerManager::stopMusicAndPlayEnd() {}
