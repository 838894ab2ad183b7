#pragma once

#include "engine/registry.hpp"

// The component types of the service wrappers (analytics, crash log, ads).
void registerServices(engine::Registry& registry);
