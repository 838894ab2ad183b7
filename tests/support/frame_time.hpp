#pragma once

namespace test_support {

// One frame at 60 frames a second, the rate the tests step devices at.
inline constexpr float kFrame = 1.0f / 60.0f;
// Frames in one second at that rate.
inline constexpr int kFramesPerSecond = 60;

}  // namespace test_support
