/*
 * Drops haptic pulses while vibration is off, and copies a named mode's number and clock setting
 * into the shared state.
 */
#include "match/statics.hpp"

#include "match/game_modes.hpp"

void hapticPulse(engine::Device& device, engine::HapticType type) {
    if (!Statics::of(device).vibrations) return;
    device.state<engine::HapticsService>().haptics->pulse(type);
}

bool selectGameMode(Statics& statics, std::string_view mode) {
    for (const GameModeRules& rules : gameModes()) {
        if (rules.name != mode) continue;
        // Both fields are written together, so the mode never keeps another's clock.
        statics.gameMode = rules.gameMode;
        statics.timeLimit = rules.timeLimit;
        return true;
    }
    return false;
}
