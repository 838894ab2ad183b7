#include "match/statics.hpp"

void hapticPulse(engine::Device& device, engine::HapticType type) {
    if (!Statics::of(device).vibrations) return;
    device.state<engine::HapticsService>().haptics->pulse(type);
}

bool selectGameMode(Statics& statics, std::string_view mode) {
    struct Mode {
        std::string_view name;
        int gameMode;
        bool timeLimit;
    };
    static constexpr Mode kModes[] = {
        {"classic", 0, true}, {"lastman", 0, false}, {"arena", 1, false}};
    for (const Mode& m : kModes) {
        if (m.name != mode) continue;
        statics.gameMode = m.gameMode;
        statics.timeLimit = m.timeLimit;
        return true;
    }
    return false;
}
