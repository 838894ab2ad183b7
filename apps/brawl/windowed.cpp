/*
 * Runs the game loop behind a desktop window, or behind a hidden one when a screenshot is wanted.
 * Each full pass pumps events, settles the focus pause, hands input to the game and ticks the
 * device, with drawing last. Screenshot runs skip the stored window settings, sound, the focus
 * pause and real frame times.
 */
#include "windowed.hpp"

#include <climits>
#include <cstdio>

#include "desktop/client.hpp"
#include "desktop/display.hpp"
#include "desktop/openal_backend.hpp"
#include "engine/data_files.hpp"
#include "match/input_keys.hpp"
#include "match/match_record.hpp"
#include "window_habits.hpp"

namespace {
constexpr float kFixedFrameTime = 1.0f / 60.0f;
// A screenshot run draws its last few frames only: the game never waits on drawing, and
// software rendering of every frame would make a long run crawl.
constexpr int kScreenshotFramesDrawn = 3;

void feedGameInput(engine::Device& device, const desktop::FrameInput& input) {
    if (input.backPressed) pressBackKey(device);
    StickInput& stick = stickInput(device);
    stick.direction = input.joystick;
    stick.connected = input.controllerConnected;
}
}  // namespace

bool canShowWindow() {
    return desktop::displayAvailable();
}

int runWindowed(engine::Device& device, const Options& options) {
    const bool screenshot = !options.screenshot.empty();
    desktop::WindowSettings window;
    window.hidden = screenshot;
    window.developerOverlay = options.overlay;
    window.logger = device.logger();
    if (!screenshot) applyStoredWindow(device, window);
    desktop::Client client;
    if (auto status = client.open(window); !status) {
        std::fprintf(stderr, "brawl: no window: %s\n", status.message().c_str());
        return -1;
    }
    client.installHaptics(device);
    if (!screenshot) desktop::installOpenAlAudio(device);

    // Zero or less means no practical limit: INT_MAX frames at 60 a second last over a year.
    const int frames = options.frames > 0 ? options.frames : INT_MAX;
    // One human and no server means nobody else is kept waiting. A hidden screenshot window is
    // excluded, as lacking focus would stop its clock.
    FocusPause pause(options.humans == 1 && options.server.empty() && !screenshot);
    bool fullScreen = client.fullScreen();
    for (int i = 0; i < frames && !device.facts().quitRequested; ++i) {
        if (!client.pumpEvents(device)) break;
        pause.follow(device);
        if (!screenshot && client.fullScreen() != fullScreen) {
            fullScreen = client.fullScreen();
            keepWindow(device, client);
        }
        feedGameInput(device, client.input());
        device.tick(screenshot ? kFixedFrameTime : client.frameDelta());
        // With 100 frames, a screenshot run draws i = 97, 98 and 99, as 100 - 97 is 3.
        if (!screenshot || frames - i <= kScreenshotFramesDrawn) client.draw(device);
        if (!screenshot) client.present();
        if (!device.data().faults().empty()) break;  // reported when the run finishes
    }
    // Also covers a resize, which the loop does not store by itself.
    if (!screenshot) keepWindow(device, client);
    if (screenshot && !client.screenshot(options.screenshot)) {
        std::fprintf(stderr, "brawl: cannot write the screenshot %s\n", options.screenshot.c_str());
        return 1;
    }
    return 0;
}
