#pragma once

#include <memory>
#include <string>

#include "engine/device.hpp"

// A device with every layer the desktop draws (UI, animation, cameras, drawables), its data
// folder the desktop tests' own, and the demo scene loaded: a lawn, red and blue boxes, a
// yellow ball, a striped pillar, a ramp from a data mesh, a glass pane, two fighters (purple
// and orange shirts), sparks, and a canvas with a title, a magenta marker in the top right
// corner, a health bar, a radial clock, a button, a name field, a toggle and a slider.
std::unique_ptr<engine::Device> makeDemoDevice(const std::string& name = "desktop");
