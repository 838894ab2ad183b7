#pragma once

#include <string>

// The match clock shown on the time panel, kept by every human fighter.
namespace match_clock {

// "0m:ss" while time is left; seconds are rounded to the nearest integer, halves to even, so
// the half second before a whole minute reads ":60". "GAME OVER" once no time is left.
std::string label(float gameTimer);

enum class Pulse { None, Open, HoldOpen };
// What the time panel's animator gets this frame: a pulse every 10 s while more than 20 s
// are left, held open (every frame) in the last 20 s, nothing at exactly 20 s. Resets
// `timeTick` when it pulses.
Pulse pulse(float gameTimer, float& timeTick);

}  // namespace match_clock
