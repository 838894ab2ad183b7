#pragma once

#include <string>
#include <vector>

#include "engine/device.hpp"

struct DataCheck {
    int files = 0;                    // files read
    std::vector<std::string> faults;  // each naming the file and the field
};

// Reads every data file a game device can load (scenes, templates, animation controllers,
// materials and texts) once, so that a broken file is found before a match rather than in
// one.
DataCheck checkGameData(engine::Device& device);
