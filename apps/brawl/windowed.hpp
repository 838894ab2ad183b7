#pragma once

#include "engine/device.hpp"
#include "frame_steps.hpp"
#include "options.hpp"

// Runs the device in a desktop window until it closes, the game quits or --frames runs out;
// with --screenshot the window is hidden, frames have the fixed headless frame time and the
// last one is written as a PNG. Returns the exit code, or -1 when no window could be opened.
int runWindowed(engine::Device& device, const Options& options, FrameSteps& steps);

// Whether this machine can show a window.
bool canShowWindow();
