#pragma once

#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "engine/template_ref.hpp"

// Places the match scene's gift boxes at its own children, in child order, 2 s after it is
// created; box i is the match manager's gift i on every device.
class GiftManager : public engine::Component {
  public:
    static constexpr float kSpawnDelay = 2.0f;

    engine::TemplateRef giftPrefab;  // data

    void awake() override;
    void spawn();
};

void registerGiftManager(engine::Registry& registry);
