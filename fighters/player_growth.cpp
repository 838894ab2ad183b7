// The health ceiling, ragdoll stiffness and size tiers that follow the fighter's minions and
// actions, run in that order on every copy of every fighter each frame.
#include "anim/animator.hpp"
#include "engine/device.hpp"
#include "fighters/body_parts.hpp"
#include "fighters/growth_rules.hpp"
#include "fighters/player_manager.hpp"
#include "match/statics.hpp"
#include "netsync/network_view.hpp"

void PlayerManager::growthSteps() {
    MaxHealthCheck();
    SetBones();
    SetSize();
}

// Losing minions lowers the ceiling and can cut current health; gaining them heals nothing.
void PlayerManager::MaxHealthCheck() {
    maxHealth = static_cast<float>(minionCount + Statics::of(device()).baseHealth);
    if (Health > maxHealth) Health = maxHealth;
}

void PlayerManager::SetBones() {
    engine::GameObject* body = ragdoll.get();
    if (!body) return;
    const anim::Animator* a = animator();
    const bool busy = (a && a->getBool("attack")) || holdingPlayer != 0;
    for (const int muscle : growth::kFirmMuscles)
        body_parts::setMuscleWeights(*body, static_cast<std::size_t>(muscle),
                                     busy ? growth::kBusy : growth::kFirmIdle);
    for (int muscle = growth::kLooseFirst; muscle <= growth::kLooseLast; ++muscle)
        body_parts::setMuscleWeights(*body, static_cast<std::size_t>(muscle),
                                     busy ? growth::kBusy : growth::kLooseIdle);
}

// Every device runs this for every fighter from its own minion count, so each one that sees a
// step up sends its own pop; the pop only restarts.
void PlayerManager::SetSize() {
    const growth::SizeStep step = growth::sizeStep(size, minionCount);
    size = step.size;
    if (step.scale) transform().setLocalScale(glm::vec3(*step.scale));
    if (step.announce)
        if (auto* v = view()) v->rpc("textPop", {std::string("SIZE")});
}
