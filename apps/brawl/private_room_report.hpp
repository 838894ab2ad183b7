#pragma once

#include "engine/device.hpp"

// A run that plays with friends prints the code of the private room it made, on a line of its
// own ("room code: K7QX2M"), so that a script or a friend can read it; a friend's code that
// the server refuses is named on stderr, and a headless run then stops.
void reportPrivateRooms(engine::Device& device, bool headless);

// Whether a code this run tried was refused: the run did not play what it was asked to.
bool privateRoomRefused(engine::Device& device);
