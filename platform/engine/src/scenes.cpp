#include "engine/scenes.hpp"

#include <algorithm>
#include <cmath>

#include "engine/data_files.hpp"
#include "engine/device.hpp"
#include "scene_loader.hpp"

namespace engine {

namespace {
constexpr float kReadProgress = 0.9f;  // an async load's progress once its scene is read
}  // namespace

struct Scenes::Pending {
    std::string name;
    std::shared_ptr<const ObjectDef> scene;
    std::shared_ptr<AsyncLoad> async;  // empty for a plain load
    float readSeconds = 0.0f;          // of an async load: its whole read time
    float readLeft = 0.0f;             // and what is left of it
};

Scenes::Scenes(Device& device) : device_(device) {}
Scenes::~Scenes() = default;

Status Scenes::loadScene(std::string_view name) {
    std::string error;
    auto scene = device_.data().scene(name, error);
    if (!scene) {
        device_.log().error("Scene '{}' not loaded: {}", name, error);
        return Status::error(error);
    }
    if (!device_.inFrame()) {
        activate(std::string(name), scene);
        return Status::ok();
    }
    pending_.push_back(std::make_unique<Pending>(Pending{std::string(name), scene, nullptr}));
    return Status::ok();
}

std::shared_ptr<AsyncLoad> Scenes::loadSceneAsync(std::string_view name) {
    auto load = std::make_shared<AsyncLoad>();
    load->sceneName = std::string(name);
    std::string error;
    auto scene = device_.data().scene(name, error);
    if (!scene) {
        device_.log().error("Scene '{}' not loaded: {}", name, error);
        load->error = error;
        return load;
    }
    pending_.push_back(std::make_unique<Pending>(
        Pending{std::string(name), scene, load, asyncReadSeconds_, asyncReadSeconds_}));
    return load;
}

void Scenes::setAsyncReadSeconds(float seconds) {
    asyncReadSeconds_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
}

// One frame of an async load's read: true once the scene is read (progress 0.9).
bool Scenes::advanceRead(Pending& pending) {
    AsyncLoad& load = *pending.async;
    if (load.progress >= kReadProgress) return true;
    pending.readLeft -= device_.time().unscaledDeltaTime;
    load.progress = pending.readLeft > 0.0f
                        ? kReadProgress * (1.0f - pending.readLeft / pending.readSeconds)
                        : kReadProgress;
    return false;
}

bool Scenes::hasPendingSwitch() const {
    return !pending_.empty();
}

// A plain load switches at the end of the frame it was asked in; an asynchronous one reports
// 0.9 once its read time has passed (a frame later by default) and switches at the end of the
// first frame after that its activation is allowed.
void Scenes::processEndOfFrame() {
    while (!pending_.empty()) {
        Pending& next = *pending_.front();
        if (next.async) {
            if (!advanceRead(next)) return;
            if (!next.async->allowSceneActivation) return;
        }
        auto taken = std::move(pending_.front());
        pending_.erase(pending_.begin());
        activate(taken->name, taken->scene);
        if (taken->async) {
            taken->async->progress = 1.0f;
            taken->async->isDone = true;
        }
    }
}

void Scenes::activate(const std::string& name, std::shared_ptr<const ObjectDef> scene) {
    device_.destroyAllExceptSurvivors();
    device_.setCurrentSceneId(nextSceneId_++);
    active_ = name;
    SceneLoader(device_).buildScene(*scene);
    for (System* s : device_.systems()) s->sceneLoaded(name.c_str());
    auto handlers = loadedHandlers_;  // a handler may add or remove handlers
    for (auto& [id, handler] : handlers) handler(name);
}

int Scenes::onSceneLoaded(std::function<void(const std::string&)> handler) {
    loadedHandlers_.emplace_back(nextHandlerId_, std::move(handler));
    return nextHandlerId_++;
}

void Scenes::removeSceneLoaded(int id) {
    std::erase_if(loadedHandlers_, [id](const auto& h) { return h.first == id; });
}

}  // namespace engine
