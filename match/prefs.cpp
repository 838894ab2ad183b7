/*
 * Gives the device one settings store, made in memory on first use unless one was installed
 * before.
 */
#include "match/prefs.hpp"

store::SettingsStore& prefs(engine::Device& device) {
    Prefs& p = device.state<Prefs>();
    if (!p.store) {
        auto opened = store::SettingsStore::openInMemory(device.logger());
        p.store = std::make_unique<store::SettingsStore>(std::move(opened.store.value()));
    }
    return *p.store;
}

// Destroys the store held so far, so references obtained from prefs before this call must not be
// used afterwards.
void installPrefs(engine::Device& device, store::SettingsStore store) {
    device.state<Prefs>().store = std::make_unique<store::SettingsStore>(std::move(store));
}
