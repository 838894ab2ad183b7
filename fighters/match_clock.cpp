#include "fighters/match_clock.hpp"

#include <cmath>

#include <fmt/format.h>

namespace match_clock {

std::string label(float gameTimer) {
    const double minutes = std::floor(static_cast<double>(gameTimer) / 60.0);
    const double seconds = std::nearbyint(std::fmod(static_cast<double>(gameTimer), 60.0));
    // Minutes are printed from a double: a timer without limit holds the largest float,
    // which no integer type can take.
    if (seconds >= 10.0) return fmt::format("0{:.0f}:{:.0f}", minutes, seconds);
    if (gameTimer > 0.0f) return fmt::format("0{:.0f}:0{:.0f}", minutes, seconds);
    return "GAME OVER";
}

Pulse pulse(float gameTimer, float& timeTick) {
    if (gameTimer > 20.0f && timeTick > 10.0f) {
        timeTick = 0.0f;
        return Pulse::Open;
    }
    if (gameTimer < 20.0f) {
        timeTick = 0.0f;
        return Pulse::HoldOpen;
    }
    return Pulse::None;
}

}  // namespace match_clock
