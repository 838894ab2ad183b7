// Volumes and levels as the audio model keeps them.
#pragma once

#include <algorithm>

namespace audio {

// A level clamped to [0, 1]; anything not above zero (NaN included) is silence.
inline float unitLevel(float value) {
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

}  // namespace audio
