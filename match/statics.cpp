#include "match/statics.hpp"

void hapticPulse(engine::Device& device, engine::HapticType type) {
    if (!Statics::of(device).vibrations) return;
    device.state<engine::HapticsService>().haptics->pulse(type);
}
