#pragma once

#include "engine/registry.hpp"

// The component types of the fight besides the fighter itself: the hands, the guide ball, the
// joystick, the camera shake, the ragdoll and hand-pose helpers and the keyboard controller.
void registerFightParts(engine::Registry& registry);
