#pragma once

#include <string>

#include "engine/component.hpp"
#include "engine/registry.hpp"

// The fighter HUD: a name tag that follows its fighter. It learns its fighter through the
// "SetTarget" message and the name to show through "SetName".
class PlayerUI : public engine::Component {
  public:
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> nameText;  // data: the label showing the name
    std::string shownName;

    void SetTarget(engine::Ref<engine::GameObject> fighter);
    void SetName(std::string name);
    void lateUpdate() override;
};

void registerPlayerUI(engine::Registry& registry);
