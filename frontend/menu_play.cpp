/*
 * Turns a Play press into switching on the matchmaker object. The counter rises first, so presses
 * with a missing or already active matchmaker count too.
 */
#include "frontend/menu_play.hpp"

#include "engine/device.hpp"

void MenuPlay::Connect() {
    ++presses_;
    engine::GameObject* target = matchmaker.get();
    if (target == nullptr) {
        device().log().error("<Color=Red><b>Missing</b></Color> matchmaker Reference.");
        return;
    }
    if (!target->activeSelf()) target->setActive(true);
}

void registerMenuPlay(engine::Registry& registry) {
    registry.add<MenuPlay>("MenuPlay")
        .field("matchmaker", &MenuPlay::matchmaker)
        .method("Connect", &MenuPlay::Connect);
}
