#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/logger.h>
#include <glm/glm.hpp>

#include "desktop/frame_input.hpp"
#include "engine/status.hpp"

namespace engine {
class Device;
}

namespace desktop {

struct WindowSettings {
    std::string title = "brawl";
    int width = 1280;  // window size in screen points
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;
    bool hidden = false;                     // drawn off screen only (tests, screenshot runs)
    int msaaSamples = 4;                     // 0 for none; fewer are tried when the driver refuses
    std::string fontFile;                    // a TrueType font for the UI; empty for DejaVu Sans
    bool developerOverlay = false;           // frame figures in a corner; F1 toggles it
    std::shared_ptr<spdlog::logger> logger;  // the default logger when empty
};

// Figures of the last drawn frame.
struct FrameStats {
    int renderersSeen = 0;  // renderers in the main camera's view
    int drawItems = 0;
    int drawCalls = 0;  // instanced scene draws
    int uiGraphics = 0;
    float listMilliseconds = 0.0f;  // draw-list building and packing on the CPU
};

// The desktop client: one window showing one device. Per frame:
//
//   while (client.pumpEvents(device)) {
//       device.tick(client.frameDelta());
//       client.draw(device);
//       client.present();
//   }
//
// pumpEvents feeds the device's UI system (mouse and touch as pointers, text and the edit
// keys), keeps the device's screen size equal to the window's drawable size and fills
// input(); draw renders the main camera's view of every loaded scene and then the canvas UI;
// present shows the frame, pacing frames by the device's target frame rate and vsync count.
// All calls on the thread that opened the client. SDL's event queue is the process's: with two
// clients open, each pump takes whatever events wait. Without a display, SDL_VIDEODRIVER=
// offscreen still opens a (never shown) window for screenshot runs.
class Client {
  public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Opens the window and its OpenGL 3.3 context; an error status when there is no display
    // or the context cannot be made (nothing stays open then).
    engine::Status open(const WindowSettings& settings);
    bool isOpen() const;
    void close();

    // Handles every waiting event; false once the window was asked to close.
    bool pumpEvents(engine::Device& device);
    const FrameInput& input() const;
    // Called on the back key (Escape), after the UI has its events queued.
    std::function<void()> onBackKey;

    void draw(engine::Device& device);
    void present();
    // Seconds between the last two presented frames (1/60 before the second, at most 1/4).
    float frameDelta() const;

    // Writes the last drawn frame as a PNG; false (with a log line) when none was drawn yet
    // or the file cannot be written.
    bool screenshot(const std::filesystem::path& path);
    // The last drawn frame as RGBA rows, bottom row first, and its size in pixels; false
    // when none was drawn yet.
    bool readFrame(std::vector<std::uint8_t>& rgba, glm::ivec2& size);

    // Makes the device's haptic pulses rumble the game controller.
    void installHaptics(engine::Device& device);

    const FrameStats& stats() const;
    // The window's size in screen points when it last did not fill the screen, and whether it
    // fills it now. The device's
    // facts drive both ways: F11 flips facts().fullScreen, and the window follows that and
    // facts().pointerHidden at every pump; losing and regaining the focus sets
    // facts().windowFocused.
    glm::ivec2 windowSize() const;
    bool fullScreen() const;
    // The frame figures are shown (WindowSettings::developerOverlay, then F1).
    bool overlayShown() const;
    glm::ivec2 drawableSize() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
