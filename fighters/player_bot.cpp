// What differs for bots: set-up, targets, patrol and removal.
#include <limits>

#include "anim/animator.hpp"
#include "arena/shuffle_list_extensions.hpp"
#include "engine/device.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_manager.hpp"
#include "match/score_manager.hpp"
#include "match/statics.hpp"
#include "netsync/network_view.hpp"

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

// The owning device throws what its bot carries and removes its bot once knocked out.
void PlayerManager::botFrameSteps() {
    if (!isMine()) return;
    carryScheduling();
    if (Health <= 0.0f && !killBotSent_) {
        killBotSent_ = true;
        if (auto* v = view()) v->rpc("killBot", {});
    }
}

void PlayerManager::killBot() {
    device().destroy(gameObject());
}

void PlayerManager::setPatrolPos(bool newPos) {
    if (newPos)
        if (GameManager* gm = GameManager::Instance(device()); gm && !gm->patrolPoints.empty()) {
            const auto& point =
                ShuffleListExtensions::RandomItem(gm->patrolPoints, device().random());
            if (point) patrolPos = point->transform().position();
        }
    if (!agentActiveAndEnabled() || !isBot || agentDestination() == patrolPos) return;
    resumeAgent();
    setAgentDestination(patrolPos);
    if (auto* a = animator()) a->setFloat("Speed", 1.0f);
}

// In Arena a bot that grabbed another bot may let it go early, and carries its catch to the
// nearest throw point.
void PlayerManager::botGrabFollowUp(PlayerManager& victim) {
    if (victim.isBot && device().random().range(0, 2) == 0)
        invoke("botReleaseDelay", static_cast<float>(device().random().range(2, 4)));
    GameManager* gm = GameManager::Instance(device());
    if (!gm) return;
    const engine::GameObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& point : gm->throwPoints) {
        if (!point) continue;
        const float d = glm::distance(transform().position(), point->transform().position());
        if (d < best) {
            best = d;
            nearest = point.get();
        }
    }
    if (!nearest) return;
    resumeAgent();
    setAgentDestination(nearest->transform().position());
    if (auto* a = animator()) a->setFloat("Speed", 1.0f);
}

// The early release goes to every device as an escape, so that no device throws it after.
void PlayerManager::botReleaseDelay() {
    PlayerManager* victim = lockedPlayer.get();
    if (!victim) return;
    actionTimer = 0.0f;
    victim->actionTimer = 0.0f;
    victim->escape();
    victim->setPatrolPos(true);
}
