#pragma once

#include "engine/component.hpp"
#include "engine/registry.hpp"

// Moves its element down on screens exactly 2436 pixels tall, whose top edge is cut by the
// sensor housing; every other height leaves it where the layout put it.
class iphoneFix : public engine::Component {
  public:
    static constexpr int kTallScreenHeight = 2436;
    static constexpr float kTallScreenOffset = -130.0f;

    void awake() override;
};

void registerIphoneFix(engine::Registry& registry);
