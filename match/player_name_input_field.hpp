#pragma once

#include <string>

#include "engine/component.hpp"
#include "engine/registry.hpp"

// The menu's nickname field: shows the stored nickname and hands it to the room service at
// start, and stores and hands on every non-empty edit.
class PlayerNameInputField : public engine::Component {
  public:
    void start() override;
    // Bound to the field's edits in the scene data.
    void SetPlayerName(std::string value);
};

void registerPlayerNameInputField(engine::Registry& registry);
