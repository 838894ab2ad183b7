#pragma once

#include "engine/component.hpp"
#include "engine/registry.hpp"

// What a fighter's figure shows of its state at a glance: its eyes shut while it is stunned,
// knocked out, carried or in flight. Sits beside the fighter and its figure.
class FighterLook : public engine::Component {
  public:
    void lateUpdate() override;

    // The fighter's eyes are shut now.
    bool dazed() const;
};

void registerFighterLook(engine::Registry& registry);
