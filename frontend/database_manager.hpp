#pragma once

#include "engine/component.hpp"
#include "engine/registry.hpp"

namespace engine {
class Device;
}

// Prepares the settings store when it is created, before the menu reads it: a store without
// the data-version marker is from an older version (or none) and is reset to the first-run
// settings; otherwise the best result is loaded into the shared state.
class DatabaseManager : public engine::Component {
  public:
    void awake() override;
};

// The component's step, for programs that write settings of their own before the menu
// first opens (their writes would otherwise fall to the first-run erase).
void prepareSettingsStore(engine::Device& device);

// The first-run reset on its own: erases every key, then writes the marker and the defaults
// (music off, sound and vibration on, outfit 0).
void resetToFirstRun(engine::Device& device);

void registerDatabaseManager(engine::Registry& registry);
