#pragma once

#include "engine/device.hpp"

// The game's sounds, made at start-up instead of read from files, under the names the scenes
// use: the five music pieces ("music0" to "music2" for menus and matches, "search" while
// matchmaking, "end" to close a match), the hit sounds ("hit1" to "hit3", "punch1",
// "punch2"), "throw", and the interface effects ("button", "start", "build", "buildFail").
// The pieces are rendered only when a real output asks for them, so headless devices carry
// them for nothing. Needs the device's audio layer.
void installSoundBank(engine::Device& device);
