#pragma once

#include <optional>

// Where a state's playback meets fixed moments of its pass. Normalised time counts passes: 2.25
// is a quarter into the third pass of a looping state. A non-looping state has one pass only;
// its normalised time keeps growing while it holds its last frame.
namespace anim {

// Whether the normalised instant `t` lies in the step (from, to], or [from, to] when
// `includeStart` (the first step of a fresh state, so that a moment at 0 is met once).
inline bool instantInStep(double t, double from, double to, bool includeStart) {
    return (includeStart ? t >= from : t > from) && t <= to;
}

// The first normalised time in [from, to] at which an exit time is reached, or nothing.
// A looping state reaches it once per pass (an exit time of 0 means the end of each pass);
// a non-looping state reaches it once and stays past it.
std::optional<double> exitReachedAt(double from, double to, float exitTime, bool looping);

// The position within the current pass, 0..1, used to sample the state's clip.
float phaseOf(double normalizedTime, bool looping);

}  // namespace anim
