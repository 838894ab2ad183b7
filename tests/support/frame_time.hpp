#pragma once

namespace test_support {

// One frame at 60 frames a second, the rate the tests step devices at.
inline constexpr float kFrame = 1.0f / 60.0f;

}  // namespace test_support
