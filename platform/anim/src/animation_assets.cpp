/*
 * Builds the humanoid skeleton and clip set once, shares them by pointer, and loads controllers by
 * name on first request. The outcome is cached under the name, a failure as a null pointer, so a
 * broken controller is read and logged once and later requests quietly get null again.
 */
#include "anim/animation_assets.hpp"

#include "anim/controller_loader.hpp"
#include "anim/humanoid.hpp"
#include "anim/humanoid_clips.hpp"
#include "engine/data_files.hpp"
#include "engine/device.hpp"

namespace anim {

AnimationAssets::AnimationAssets(engine::Device& device)
    : AnimationAssets(device.data().root() / "controllers", device.logger()) {
    // Set in the body because a delegating constructor cannot initialise members itself.
    data_ = &device.data();
}

AnimationAssets::AnimationAssets(std::filesystem::path controllerDir,
                                 std::shared_ptr<spdlog::logger> logger)
    : controllerDir_(std::move(controllerDir)),
      logger_(std::move(logger)),
      skeleton_(std::make_shared<const Skeleton>(makeHumanoidSkeleton())),
      clips_(std::make_shared<const ClipSet>(makeHumanoidClips())) {}

std::shared_ptr<const ControllerDef> AnimationAssets::controller(std::string_view name) {
    if (auto found = controllers_.find(name); found != controllers_.end()) return found->second;
    std::shared_ptr<const ControllerDef> loaded;
    // With the slash refused too, a name like "a/b" gets null and the file is looked for directly
    // in controllerDir_.
    if (!engine::DataFiles::isSafeName(name) || name.find('/') != std::string_view::npos) {
        logger_->error("Animator controller name '{}' refused: not a plain name", name);
    } else {
        const ControllerLoad load =
            loadControllerFile(controllerDir_ / (std::string(name) + ".json"), clips_->names());
        if (load) {
            loaded = load.controller;
        } else {
            logger_->error("Animator controller refused: {}", load.error);
            if (data_) data_->reportFault("controllers/" + load.error);
        }
    }
    controllers_.emplace(std::string(name), loaded);
    return loaded;
}

}  // namespace anim
