#pragma once

#include "desktop/client.hpp"
#include "engine/device.hpp"

// The window as the player left it: its size and the full-screen choice are kept in the
// settings store between runs. A stored size outside what a window can be is ignored, with a
// log line, and the default size stands.
void applyStoredWindow(engine::Device& device, desktop::WindowSettings& window);
void keepWindow(engine::Device& device, const desktop::Client& client);

// Solo play pauses while the window has not the focus: the game's clock stands still (the
// network and the drawing go on). With other humans in the match it never pauses.
class FocusPause {
  public:
    explicit FocusPause(bool solo) : solo_(solo) {}
    void follow(engine::Device& device);

  private:
    bool solo_;
    bool paused_ = false;
    float scaleBefore_ = 1.0f;
};
