#include "match/score_manager.hpp"

#include "engine/device.hpp"
#include "match/statics.hpp"

void scoreManager::awake() {
    Statics::of(device()).scoreManager = engine::Ref<::scoreManager>(this);
}

void scoreManager::showScores() {
    shown_ = true;
}

void registerScoreManager(engine::Registry& registry) {
    registry.add<scoreManager>("scoreManager");
}
