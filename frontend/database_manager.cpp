/*
 * Decides whether the stored settings can be kept. The presence of the version marker is what
 * counts, not its value: without it the store is reset, with it the best result is loaded.
 */
#include "frontend/database_manager.hpp"

#include "engine/device.hpp"
#include "match/prefs.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"

namespace {
namespace keys = settings_keys;

// Written in this order after the erase.
struct FirstRunValue {
    std::string_view key;
    int value;
};
constexpr FirstRunValue kFirstRun[] = {
    {keys::kDataVersion, 1}, {keys::kSelectedModel, 0}, {keys::kMusic, 0},
    {keys::kSound, 1},       {keys::kVibration, 1},
};
}  // namespace

void resetToFirstRun(engine::Device& device) {
    store::SettingsStore& store = prefs(device);
    // This erases the marker and the best result too, so the marker must be written again or the
    // next start would reset once more.
    store.deleteAll();
    for (const FirstRunValue& entry : kFirstRun) store.setInt(entry.key, entry.value);
}

void prepareSettingsStore(engine::Device& device) {
    if (!prefs(device).hasKey(keys::kDataVersion))
        resetToFirstRun(device);
    else
        Statics::of(device).best = prefs(device).getInt(keys::kBest);
}

void DatabaseManager::awake() {
    prepareSettingsStore(device());
}

void registerDatabaseManager(engine::Registry& registry) {
    registry.add<DatabaseManager>("DatabaseManager");
}
