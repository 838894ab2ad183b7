/*
 * Carries the window's size and full-screen choice across runs, and stops a solo match's clock
 * while the window lacks focus. applyStoredWindow only fills in settings, so it must run before
 * the window opens; keepWindow reads the open client and writes the same keys. Both use the same
 * size limits.
 */
#include "window_habits.hpp"

#include "match/prefs.hpp"
#include "match/settings_keys.hpp"

namespace {
constexpr int kSmallestSide = 320;
constexpr int kLargestSide = 16384;

bool sensibleSide(int points) {
    return points >= kSmallestSide && points <= kLargestSide;
}
}  // namespace

void applyStoredWindow(engine::Device& device, desktop::WindowSettings& window) {
    store::SettingsStore& store = prefs(device);
    window.fullscreen = store.getInt(settings_keys::kFullScreen, 0) == 1;
    device.facts().fullScreen = window.fullscreen;
    if (!store.hasKey(settings_keys::kWindowWidth)) return;
    const int width = store.getInt(settings_keys::kWindowWidth, window.width);
    const int height = store.getInt(settings_keys::kWindowHeight, window.height);
    // A stored 300x800 fails on 300 and leaves both defaults, while the full-screen choice read
    // above still applies.
    if (!sensibleSide(width) || !sensibleSide(height)) {
        device.log().warn("Stored window size {}x{} ignored: each side {} to {} points", width,
                          height, kSmallestSide, kLargestSide);
        return;
    }
    window.width = width;
    window.height = height;
}

void keepWindow(engine::Device& device, const desktop::Client& client) {
    store::SettingsStore& store = prefs(device);
    const glm::ivec2 size = client.windowSize();
    if (sensibleSide(size.x) && sensibleSide(size.y)) {
        store.setInt(settings_keys::kWindowWidth, size.x);
        store.setInt(settings_keys::kWindowHeight, size.y);
    }
    store.setInt(settings_keys::kFullScreen, client.fullScreen() ? 1 : 0);
}

void FocusPause::follow(engine::Device& device) {
    const bool away = solo_ && !device.facts().windowFocused;
    // Acts only on a change: a second pass while away would store 0 as the scale to return to.
    if (away == paused_) return;
    engine::Time& time = device.time();
    if (away) {
        scaleBefore_ = time.timeScale;
        time.timeScale = 0.0f;
        device.log().info("Window left: the match waits");
    } else {
        time.timeScale = scaleBefore_;
        device.log().info("Window back: the match goes on");
    }
    paused_ = away;
}
