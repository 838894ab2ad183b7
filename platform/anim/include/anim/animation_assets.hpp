#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <spdlog/logger.h>

#include "anim/clip.hpp"
#include "anim/controller.hpp"
#include "anim/skeleton.hpp"

namespace engine {
class DataFiles;
class Device;
}

namespace anim {

// The animation assets of one device: controllers read from data/controllers/NAME.json on
// first use and shared by every animator naming them, and the humanoid skeleton and clips.
// Reached through device.state<AnimationAssets>().
class AnimationAssets {
  public:
    explicit AnimationAssets(engine::Device& device);
    AnimationAssets(std::filesystem::path controllerDir, std::shared_ptr<spdlog::logger> logger);

    // The named controller, or nullptr after one error line naming the file and the field
    // (a refused name is not read again).
    std::shared_ptr<const ControllerDef> controller(std::string_view name);

    const std::shared_ptr<const Skeleton>& skeleton() const { return skeleton_; }
    const std::shared_ptr<const ClipSet>& clips() const { return clips_; }

  private:
    std::filesystem::path controllerDir_;
    std::shared_ptr<spdlog::logger> logger_;
    engine::DataFiles* data_ = nullptr;  // where refusals are kept as faults, when a device's
    std::shared_ptr<const Skeleton> skeleton_;
    std::shared_ptr<const ClipSet> clips_;
    std::map<std::string, std::shared_ptr<const ControllerDef>, std::less<>> controllers_;
};

}  // namespace anim
