#pragma once

#include <memory>
#include <vector>

namespace engine {

enum class HapticType { Warning, MediumImpact };

// The device's haptic feedback. Headless devices record pulses; the desktop client rumbles a
// connected game controller.
class Haptics {
  public:
    virtual ~Haptics() = default;
    virtual void pulse(HapticType type) = 0;
};

class RecordingHaptics final : public Haptics {
  public:
    void pulse(HapticType type) override { pulses.push_back(type); }
    std::vector<HapticType> pulses;
};

// Per-device holder: recording until a platform layer installs its own.
struct HapticsService {
    std::unique_ptr<Haptics> haptics = std::make_unique<RecordingHaptics>();
};

}  // namespace engine
