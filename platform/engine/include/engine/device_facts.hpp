#pragma once

#include <string>
#include <vector>

namespace engine {

enum class Reachability { NotReachable, ViaCarrierData, ViaLocalAreaNetwork };

// What the game may ask about the machine it runs on. Headless runs fill it from the machine
// (processor count, memory) and from options; the desktop client updates the screen size
// when the window changes.
struct DeviceFacts {
    int screenWidth = 1280;
    int screenHeight = 720;
    float dpi = 96.0f;
    int sleepTimeout = -1;  // -1: never sleep (as games usually ask)
    std::string platform = "Linux";
    int systemMemoryMB = 0;
    int graphicsMemoryMB = 0;
    int processorCount = 1;
    int graphicsShaderLevel = 45;
    Reachability internet = Reachability::ViaLocalAreaNetwork;

    // The window: the host keeps these in step with it, and the game may change the first two.
    bool fullScreen = false;     // the window fills the screen
    bool pointerHidden = false;  // the mouse cursor is hidden (while a drag steers)
    bool windowFocused = true;   // the window has the keyboard focus

    // Requests the application makes of its host; the program loop acts on them.
    bool quitRequested = false;
    std::vector<std::string> openedLinks;
    void quit() { quitRequested = true; }
    void openLink(std::string url) { openedLinks.push_back(std::move(url)); }
};

// Fills processor count and system memory from this machine.
DeviceFacts readMachineFacts();

}  // namespace engine
