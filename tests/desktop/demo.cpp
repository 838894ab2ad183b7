// Opens a window on the desktop demo scene, runs it, and optionally writes a screenshot:
//   desktop_demo [--frames N] [--screenshot FILE] [--hidden] [--width W --height H]
// Without --frames it runs until the window is closed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "demo_scene.hpp"
#include "desktop/client.hpp"
#include "desktop/display.hpp"
#include "engine/device.hpp"

namespace {

struct Options {
    // A negative count means no limit. With 0 the window still opens, but the loop body never
    // runs, so nothing is drawn or saved.
    int frames = -1;
    std::string screenshot;
    desktop::WindowSettings window;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that takes a value but stands last on the command line matches no branch, so
        // it ends in the usage text. Each ++i below steps over the value so that it is not read as
        // an option itself.
        const bool hasValue = i + 1 < argc;
        if (arg == "--frames" && hasValue) {
            options.frames = std::atoi(argv[++i]);
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else if (arg == "--width" && hasValue) {
            options.window.width = std::atoi(argv[++i]);
        } else if (arg == "--height" && hasValue) {
            options.window.height = std::atoi(argv[++i]);
        } else if (arg == "--hidden") {
            options.window.hidden = true;
        } else if (arg == "--overlay") {
            options.window.developerOverlay = true;
        } else {
            std::fprintf(
                stderr,
                "usage: desktop_demo [--frames N] [--screenshot FILE] [--hidden] [--overlay] "
                "[--width W] [--height H]\n");
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Exit code 2 is kept for bad arguments; a missing display, a window that fails to open and a
    // failed screenshot all return 1.
    if (!parse(argc, argv, options)) return 2;
    if (!desktop::displayAvailable()) {
        std::fprintf(stderr, "desktop_demo: no display\n");
        return 1;
    }
    auto device = makeDemoDevice("demo");
    device->time().targetFrameRate = 60;
    desktop::Client client;
    options.window.title = "brawl desktop demo";
    if (auto status = client.open(options.window); !status) {
        std::fprintf(stderr, "desktop_demo: %s\n", status.message().c_str());
        return 1;
    }
    client.installHaptics(*device);
    // The callback holds device by reference. That works because client is declared after device
    // and is therefore destroyed first.
    client.onBackKey = [&] { device->facts().quit(); };
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        // Leaving here skips the tick and the draw, so a run that is closed early writes no
        // screenshot.
        if (!client.pumpEvents(*device) || device->facts().quitRequested) break;
        device->tick(client.frameDelta());
        client.draw(*device);
        // With --frames 10 this is true at frame 9. Without --frames the limit is -1, which frame
        // + 1 never equals, so a screenshot needs a frame count. It is taken between drawing and
        // presenting, while the finished picture is still the one being worked on.
        if (frame + 1 == options.frames && !options.screenshot.empty() &&
            !client.screenshot(options.screenshot))
            return 1;
        client.present();
    }
    const desktop::FrameStats& stats = client.stats();
    std::printf("desktop_demo: %lld frames, %d renderers, %d items, %d draws, %d UI graphics\n",
                device->time().frameCount, stats.renderersSeen, stats.drawItems, stats.drawCalls,
                stats.uiGraphics);
    return 0;
}
