#pragma once

#include "engine/component.hpp"
#include "engine/registry.hpp"

// Watches one body part of a ragdoll: when the simulation flings it more than 1.5 units from
// its anchor, the ragdoll is made kinematic, the part is put back on the anchor, and the
// ragdoll goes active again.
class ragdollBugFixScript : public engine::Component {
  public:
    static constexpr float kMaxDrift = 1.5f;

    engine::Ref<engine::GameObject> origin;   // data: the anchor
    engine::Ref<engine::GameObject> ragdoll;  // data: the ragdoll controller's object

    void update() override;
};

void registerRagdollBugFix(engine::Registry& registry);
