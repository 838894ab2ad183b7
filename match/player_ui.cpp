#include "match/player_ui.hpp"

#include "engine/device.hpp"
#include "match/ui_text.hpp"

void PlayerUI::SetTarget(engine::Ref<engine::GameObject> fighter) {
    target = fighter;
    if (!target) device().log().error("PlayerUI: SetTarget without a fighter");
}

void PlayerUI::SetName(std::string name) {
    shownName = std::move(name);
    setLabel(nameText.get(), shownName);
}

// The HUD goes when its fighter goes.
void PlayerUI::lateUpdate() {
    if (target.isGone()) device().destroy(gameObject());
}

void registerPlayerUI(engine::Registry& registry) {
    registry.add<PlayerUI>("PlayerUI")
        .field("nameText", &PlayerUI::nameText)
        .method("SetTarget", &PlayerUI::SetTarget)
        .method("SetName", &PlayerUI::SetName);
}
