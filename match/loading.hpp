#pragma once

#include <memory>

#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "engine/routine.hpp"
#include "engine/scenes.hpp"

// The loading overlay: a progress bar that survives every scene change. In the scene
// "Loading" it loads the menu and lets it in once the bar is full; over any other scene it is
// the curtain shown while a match scene loads, until the match manager removes it.
class Loading : public engine::Component {
  public:
    static constexpr float kFull = 780.0f;                  // canvas units
    static constexpr float kReleaseAt = 779.0f;             // the menu enters past this width
    static constexpr float kMenuFillPerSecond = 500.0f;     // in the scene "Loading"
    static constexpr float kCurtainFillPerSecond = 400.0f;  // over any other scene

    // Per device: the most recently created overlay. Creating one removes the one before.
    static Loading* instance(engine::Device& device);

    engine::Ref<engine::GameObject> bar;  // data: its horizontal size is f
    float f = 0.0f;
    std::shared_ptr<engine::AsyncLoad> asyncLoad;

    void awake() override;
    void start() override;
    void update() override;

  private:
    static engine::GameObject& rootOf(Loading& overlay);
    bool inLoadingScene();
    engine::Routine LoadAsyncScene();
    void showBar();
};

// The networked level load: raises the overlay over the current scene, publishes the scene to
// the room when scene loads are synchronised, holds incoming messages until the new scene is
// in, and starts loading it with its activation held. The caller lets it in by allowing the
// activation of the returned load.
std::shared_ptr<engine::AsyncLoad> networkedLevelLoad(engine::Device& device,
                                                      const std::string& scene);

void registerLoading(engine::Registry& registry);
