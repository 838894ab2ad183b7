#include "engine/scenes.hpp"

#include "engine/data_files.hpp"
#include "engine/device.hpp"
#include "scene_loader.hpp"

namespace engine {

struct Scenes::Pending {
    std::string name;
    std::shared_ptr<const ObjectDef> scene;
    std::shared_ptr<AsyncLoad> async;  // empty for a plain load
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
    pending_.push_back(std::make_unique<Pending>(Pending{std::string(name), scene, load}));
    return load;
}

bool Scenes::hasPendingSwitch() const {
    return !pending_.empty();
}

// A plain load switches at the end of the frame it was asked in; an asynchronous one reports
// 0.9 a frame later and switches at the end of the first frame its activation is allowed.
void Scenes::processEndOfFrame() {
    while (!pending_.empty()) {
        Pending& next = *pending_.front();
        if (next.async) {
            if (next.async->progress < 0.9f) {
                next.async->progress = 0.9f;
                return;
            }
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
