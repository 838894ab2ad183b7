// brawl: the game. Headless it runs the scenes frame by frame with a fixed frame time.
#include <cstdio>

#include "engine/device.hpp"
#include "engine/log.hpp"
#include "options.hpp"

namespace {

constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

std::string defaultDataDir() { return BRAWL_DATA_DIR; }

int runHeadless(engine::Device& device, const Options& options) {
    const int frames = options.frames > 0 ? options.frames : 600;
    for (int i = 0; i < frames && !device.facts().quitRequested; ++i) device.tick(kHeadlessFrameTime);
    std::printf("brawl: ran %lld frames of scene '%s'\n", device.time().frameCount,
                device.scenes().activeSceneName().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto exitCode = parseOptions(argc, argv, options)) return *exitCode;

    engine::LogSettings log;
    log.file = options.logFile;
    engine::parseLogLevel(options.logLevel, log.level);
    engine::DeviceSettings settings;
    settings.name = "brawl";
    settings.dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    settings.seed = options.seed;
    settings.logger = engine::makeLogger(log);
    settings.facts = engine::readMachineFacts();
    engine::Device device(std::move(settings));

    const std::string scene = options.scene.empty() ? "Loading" : options.scene;
    if (auto status = device.scenes().loadScene(scene); !status) {
        std::fprintf(stderr, "brawl: cannot start: %s\n", status.message().c_str());
        return 1;
    }
    if (!options.headless) device.log().info("No window yet: running headless");
    return runHeadless(device, options);
}
