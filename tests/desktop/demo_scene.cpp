/*
 * Builds a ready device from fixed settings and a fixed seed, adds the UI, animation, camera and
 * rendering layers, then loads the demo scene and hands ownership to the caller.
 */
#include "demo_scene.hpp"

#include "anim/animation_system.hpp"
#include "render/camera_system.hpp"
#include "render/rendering.hpp"
#include "ui/registration.hpp"

std::unique_ptr<engine::Device> makeDemoDevice(const std::string& name) {
    engine::DeviceSettings settings;
    settings.name = name;
    settings.seed = 7;
    settings.dataDir = BRAWL_SOURCE_DIR "/tests/desktop/data";
    auto device = std::make_unique<engine::Device>(std::move(settings));
    ui::installUi(*device);
    anim::installAnimation(*device);
    render::installCameras(*device);
    render::installRendering(*device);
    // A failed load is only logged, so callers get a device back either way.
    if (auto status = device->scenes().loadScene("DesktopDemo"); !status)
        device->log().error("Demo scene refused: {}", status.message());
    return device;
}
