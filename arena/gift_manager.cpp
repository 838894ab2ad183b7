#include "arena/gift_manager.hpp"

#include "arena/gift_box_script.hpp"
#include "engine/device.hpp"
#include "match/game_manager.hpp"

void GiftManager::awake() {
    invoke("spawn", kSpawnDelay);
}

// The match manager's list grows to hold every box, so that a scene with more points than
// list entries still reaches every box by its index.
void GiftManager::spawn() {
    GameManager* gm = GameManager::Instance(device());
    if (giftPrefab.empty() || !gm) {
        device().log().error("GiftManager: no gift template or no match manager");
        return;
    }
    const auto points = transform().children();
    if (gm->gifts.size() < points.size()) gm->gifts.resize(points.size());
    const glm::quat noRotation(1.0f, 0.0f, 0.0f, 0.0f);
    for (std::size_t i = 0; i < points.size(); ++i) {
        engine::GameObject* box =
            device().instantiate(giftPrefab.name, points[i]->position(), noRotation);
        auto* script = box ? box->getComponent<GiftBoxScript>() : nullptr;
        if (!script) continue;
        script->slotIndex = static_cast<int>(i);
        gm->gifts[i] = engine::Ref<GiftBoxScript>(script);
    }
}

void registerGiftManager(engine::Registry& registry) {
    registry.add<GiftManager>("GiftManager")
        .field("giftPrefab", &GiftManager::giftPrefab)
        .method("spawn", &GiftManager::spawn);
}
