#pragma once

#include "engine/device.hpp"

// How many menu visits of this device press play by themselves: a headless run and the test
// devices have no one to press it; the menu's pilot presses for them.
struct MenuPlayPresses {
    int remaining = 1;
    static MenuPlayPresses& of(engine::Device& device) { return device.state<MenuPlayPresses>(); }
};

// Presses play on the open menu when its launcher is idle; false when there was nothing to
// press or the press did not start matchmaking.
bool pressPlay(engine::Device& device);
