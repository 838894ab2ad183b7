/*
 * Each update measures how far this part is from its anchor and, past the limit, moves it back
 * between two mode switches of the whole ragdoll.
 */
#include "fighters/ragdoll_bug_fix_script.hpp"

#include "engine/game_object.hpp"
#include "fighters/body_parts.hpp"

void ragdollBugFixScript::update() {
    engine::GameObject* anchor = origin.get();
    engine::GameObject* puppet = ragdoll.get();
    if (!anchor || !puppet) return;
    const glm::vec3 home = anchor->transform().position();
    // A drift of exactly 1.5 is left alone; 1.6 triggers the reset.
    if (glm::distance(transform().position(), home) <= kMaxDrift) return;
    body_parts::setRagdollMode(*puppet, physics::RagdollMode::Kinematic);
    transform().setPosition(home);
    body_parts::setRagdollMode(*puppet, physics::RagdollMode::Active);
}

void registerRagdollBugFix(engine::Registry& registry) {
    registry.add<ragdollBugFixScript>("ragdollBugFixScript")
        .field("origin", &ragdollBugFixScript::origin)
        .field("ragdoll", &ragdollBugFixScript::ragdoll);
}
