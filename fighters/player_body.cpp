// The fighter's body, agent and presentation: what the rest of the fighter reaches through
// the engine's layers. The fighter keeps the state of its body itself (agent enabled and
// stopped, ragdoll mode, muscle colliders, kinematic body) and passes every change on to the
// engine parts, so the fight reads the same with or without those layers on the device.
#include "anim/animator.hpp"
#include "arena/minion_rules.hpp"
#include "engine/device.hpp"
#include "fighters/body_parts.hpp"
#include "fighters/fight_rules.hpp"
#include "fighters/player_manager.hpp"
#include "frontend/item_change.hpp"
#include "frontend/music_controller.hpp"
#include "match/game_manager.hpp"
#include "match/score_manager.hpp"
#include "match/statics.hpp"
#include "match/ui_text.hpp"
#include "physics_scene/collider.hpp"

void PlayerManager::bodySetUp() {
    setBodyKinematic(true);
    const int layer = gameObject().layer();
    body_parts::setLayersCollide(device(), layer, layer, false);
    body_parts::isolateLayer(device(), fight::kBodyLayer);
    if (auto* volume = getComponent<physics::Collider>())
        volume->setContactGroups(minion_rules::touchVolumeContacts(roomIndex));
    body_parts::setAgentSpeed(gameObject(), moveSpeed);
}

// ---- the navigation agent

bool PlayerManager::agentActiveAndEnabled() const {
    return body_.agentEnabled && gameObject().activeInHierarchy();
}

bool PlayerManager::agentOnNavMesh() const {
    return agentActiveAndEnabled() && body_parts::agentOnNavMesh(gameObject());
}

// An agent taken out of the crowd forgets its destination, and one put back has none: the
// kept destination says so (the fighter's own place), or a bot carried or thrown on its way
// to a patrol point would take the forgotten walk for the current one and stand for good.
void PlayerManager::enableAgent(bool enabled) {
    body_.agentEnabled = enabled;
    body_parts::setAgentEnabled(gameObject(), enabled);
    body_.agentDestination = transform().position();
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
    applyRagdollMode();
}

void PlayerManager::setBodySeen(bool seen) {
    if (body_.seen == seen) return;
    body_.seen = seen;
    applyRagdollMode();
}

// Unseen, an active ragdoll follows the animation kinematically: nothing is simulated, and
// its fists, which ride on its hands, still strike (a disabled ragdoll's would touch nothing).
// A mode the fight chose other than active (a carry's kinematic one) is kept as it is.
void PlayerManager::applyRagdollMode() {
    const bool rests = !body_.seen && body_.ragdollMode == physics::RagdollMode::Active;
    if (auto* r = ragdoll.get())
        body_parts::setRagdollMode(*r, rests ? physics::RagdollMode::Kinematic : body_.ragdollMode);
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

// The ray starts a little above the fighter's origin, which stands on the floor's surface,
// where a ray starting exactly on it may miss it.
bool PlayerManager::groundBelow(float distance) const {
    constexpr float kAboveFeet = 0.25f;
    return body_parts::solidGroundBelow(device(),
                                        transform().position() + glm::vec3(0, kAboveFeet, 0),
                                        distance + kAboveFeet, gameObject().layer());
}

// ---- presentation

glm::vec4 PlayerManager::skinColour() const {
    return materialColour(device(), skinMaterial);
}

// Outfits change accessories and garments; every fighter keeps its match colour.
void PlayerManager::fitOutfit() {
    if (auto* outfit = getComponent<itemChange>())
        outfit->fitOutfit(selectedModelPrefab, skinColour(), true);
}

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

// The score board's time label.
engine::GameObject* PlayerManager::clockLabel() const {
    const scoreManager* board = Statics::of(device()).scoreManager.get();
    return board != nullptr ? board->gameTime.get() : nullptr;
}

void PlayerManager::playDeathTune() {
    if (MusicController* music = MusicController::instance(device())) music->PlayDeathTune();
}

void PlayerManager::stopMusicAndPlayEnd() {
    if (MusicController* music = MusicController::instance(device())) {
        music->StopMusic();
        music->PlayEnd();
    }
}
