#pragma once

#include <memory>

#include "engine/device.hpp"
#include "store/settings_store.hpp"

// The device's settings store. The program installs the one on disk; until then (tests, a
// store that could not be opened) an in-memory store keeps the game going for the session.
struct Prefs {
    std::unique_ptr<store::SettingsStore> store;
};

store::SettingsStore& prefs(engine::Device& device);
void installPrefs(engine::Device& device, store::SettingsStore store);
