#pragma once

#include "options.hpp"

namespace engine {
class Device;
}

// The stand-in ad network as the command line asks (what it has to show), the settings
// record from the environment, and who closes a video: the viewer in a window, the network
// itself in a headless or autoplayed run.
void configureAds(engine::Device& device, const Options& options, bool viewerCloses);
