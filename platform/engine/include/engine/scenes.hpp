#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/status.hpp"

namespace engine {

class Device;
struct ObjectDef;

// An asynchronous scene load. progress climbs to 0.9 while the scene is read; with
// allowSceneActivation false it holds there; once allowed, the scene replaces the current one
// at the end of a frame and progress becomes 1.
struct AsyncLoad {
    std::string sceneName;
    float progress = 0.0f;
    bool allowSceneActivation = true;
    bool isDone = false;
    std::string error;  // set when the scene file was refused; the load then never activates
};

// Scene loading for one device. A scene is data/scenes/NAME.json; loading one destroys every
// object that was not marked to survive scene changes and creates the scene's objects.
class Scenes {
  public:
    explicit Scenes(Device& device);
    ~Scenes();

    const std::string& activeSceneName() const { return active_; }

    // Reads and checks the file now; a bad file is refused at once and nothing changes.
    // The switch itself happens at the end of the current frame (at once outside a frame).
    Status loadScene(std::string_view name);
    // Starts an asynchronous load; the returned record reports progress.
    std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
    // How long an asynchronous load takes to read its scene, in unscaled seconds: progress
    // climbs to 0.9 over that time. 0 (the default) reads a scene in one frame; a longer
    // time stands for a slow device or a large scene.
    void setAsyncReadSeconds(float seconds);

    // Called after each scene switch with the new scene's name; returns an id for removal.
    int onSceneLoaded(std::function<void(const std::string&)> handler);
    void removeSceneLoaded(int id);

    // Device internals: run pending switches (end of frame), advance async loads.
    void processEndOfFrame();
    bool hasPendingSwitch() const;

  private:
    struct Pending;
    void activate(const std::string& name, std::shared_ptr<const ObjectDef> scene);
    bool advanceRead(Pending& pending);

    Device& device_;
    std::string active_;
    int nextSceneId_ = 1;
    float asyncReadSeconds_ = 0.0f;
    std::vector<std::unique_ptr<Pending>> pending_;
    std::vector<std::pair<int, std::function<void(const std::string&)>>> loadedHandlers_;
    int nextHandlerId_ = 1;
};

}  // namespace engine
