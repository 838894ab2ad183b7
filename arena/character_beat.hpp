#pragma once

#include "engine/component.hpp"
#include "engine/registry.hpp"

// The menu's poke toy: a press of the primary pointer pushes the first body tagged "Ragdoll"
// under it away from the point it was hit.
class CharacterBeat : public engine::Component {
  public:
    static constexpr float kReach = 100.0f;
    static constexpr float kPush = 25.0f;
    void update() override;
};

void registerCharacterBeat(engine::Registry& registry);
