/*
 * Works out anew in each late update whether the figure's eyes are shut, from the fighter's
 * health, carry, flight and stun effect, so no event has to open them again.
 */
#include "fighters/fighter_look.hpp"

#include "engine/game_object.hpp"
#include "fighters/player_manager.hpp"
#include "render/skeleton_renderer.hpp"

bool FighterLook::dazed() const {
    const auto* fighter = getComponent<PlayerManager>();
    // Without a fighter beside it the figure keeps its eyes open.
    if (fighter == nullptr) return false;
    const engine::GameObject* stun = fighter->stunEffect.get();
    return fighter->Health <= 0.0f || fighter->beingCarried || fighter->onAir ||
           (stun != nullptr && stun->activeSelf());
}

void FighterLook::lateUpdate() {
    if (auto* figure = getComponent<render::SkeletonRenderer>()) figure->eyesClosed = dazed();
}

void registerFighterLook(engine::Registry& registry) {
    registry.add<FighterLook>("FighterLook");
}
