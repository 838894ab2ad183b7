#pragma once

#include "engine/device.hpp"
#include "engine/registry.hpp"

// The front end's component types: the menu, its settings store set-up, the tall-screen
// offset and the outfits.
void registerFrontEnd(engine::Registry& registry);
