#pragma once

#include "engine/registry.hpp"

// The component types of the arena's objects: gift boxes, the train and the props.
void registerArenaObjects(engine::Registry& registry);
