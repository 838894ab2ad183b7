#pragma once

#include "engine/device.hpp"
#include "engine/registry.hpp"

// The front end's component types: the menu, its settings store set-up, the tall-screen
// offset and the outfits.
void registerFrontEnd(engine::Registry& registry);

// The front end's device services: the game-services sign-in (a device account of the given
// user name; with none, sign-in fails and the menu offers a generated name).
void installFrontEnd(engine::Device& device, std::string accountName = {});
