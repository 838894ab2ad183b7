#pragma once

#include <chrono>

namespace soak {

// Clients run their frames at the game's rate, on the steady clock.
using Clock = std::chrono::steady_clock;
inline constexpr auto kFrame = std::chrono::microseconds(16667);
inline constexpr float kFrameSeconds = 1.0f / 60.0f;

}  // namespace soak
