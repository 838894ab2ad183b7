#include "anim/playback_timing.hpp"

#include <algorithm>
#include <cmath>

namespace anim {

std::optional<double> exitReachedAt(double from, double to, float exitTime, bool looping) {
    if (to < from) return std::nullopt;
    const double e = exitTime;
    if (!looping) {
        if (from >= e) return from;
        if (to >= e) return e;
        return std::nullopt;
    }
    // The first moment k + e strictly after `from`: one met exactly at `from` was already
    // offered in the step that ended there. With e = 0 the first is the end of pass 0.
    const double moment = e <= 0.0 ? 1.0 : e;
    const double next = moment + std::max(0.0, std::floor(from - moment) + 1.0);
    if (next <= to) return next;
    return std::nullopt;
}

float phaseOf(double normalizedTime, bool looping) {
    if (!looping) return static_cast<float>(std::clamp(normalizedTime, 0.0, 1.0));
    const double phase = normalizedTime - std::floor(normalizedTime);
    // The very end of a pass reads as its last frame, not the first of the next.
    if (phase == 0.0 && normalizedTime > 0.0) return 1.0f;
    return static_cast<float>(phase);
}

}  // namespace anim
