#include "match/loading.hpp"

#include <algorithm>

#include "engine/device.hpp"
#include "engine/instance_slot.hpp"
#include "match/scene_names.hpp"
#include "match/ui_text.hpp"
#include "netsync/network_system.hpp"

namespace {
struct LoadingSlot {
    std::shared_ptr<engine::AsyncLoad> levelLoad;  // the networked level load in progress
    int resumeHandler = 0;
};
}  // namespace

Loading* Loading::instance(engine::Device& device) {
    return engine::InstanceSlot<Loading>::get(device);
}

// Each entry into the scene "Loading" brings a new overlay; the one it replaces is referred to
// by nothing and would otherwise live on for the rest of the process, so it goes.
void Loading::awake() {
    if (Loading* earlier = instance(device()); earlier != nullptr && earlier != this)
        device().destroy(rootOf(*earlier));
    engine::InstanceSlot<Loading>::set(device(), this);
    device().dontDestroyOnLoad(rootOf(*this));
}

engine::GameObject& Loading::rootOf(Loading& overlay) {
    return overlay.gameObject().transform().root().gameObject();
}

bool Loading::inLoadingScene() {
    return device().scenes().activeSceneName() == scene_names::kLoading;
}

void Loading::start() {
    if (inLoadingScene()) startRoutine(LoadAsyncScene());
}

void Loading::showBar() {
    setWidth(bar.get(), f);
}

engine::Routine Loading::LoadAsyncScene() {
    asyncLoad = device().scenes().loadSceneAsync(scene_names::kMenu);
    asyncLoad->allowSceneActivation = false;
    while (!(asyncLoad->isDone && f >= kFull)) {
        if (!asyncLoad->error.empty()) co_return;  // logged by the loader; stay on this scene
        f = std::min(f + kMenuFillPerSecond * device().time().deltaTime, kFull);
        showBar();
        co_await engine::NextFrame{};
    }
}

void Loading::update() {
    if (!inLoadingScene()) {
        f = std::min(f + kCurtainFillPerSecond * device().time().deltaTime, kFull);
        showBar();
    } else if (f > kReleaseAt && asyncLoad) {
        asyncLoad->allowSceneActivation = true;
    }
}

std::shared_ptr<engine::AsyncLoad> networkedLevelLoad(engine::Device& device,
                                                      const std::string& scene) {
    auto& slot = device.state<LoadingSlot>();
    if (Loading* overlay = Loading::instance(device)) {
        overlay->f = 0.0f;
        overlay->gameObject().setActive(true);
    } else {
        device.log().error("No loading overlay: '{}' loads without one", scene);
    }
    device.log().info("{}", scene);
    auto* network = device.findSystem<netsync::NetworkSystem>();
    if (network) {
        if (network->client().automaticallySyncScene()) network->client().publishSceneLoad(scene);
        network->client().setMessageQueueRunning(false);
    }
    slot.levelLoad = device.scenes().loadSceneAsync(scene);
    slot.levelLoad->allowSceneActivation = false;
    if (network && slot.resumeHandler == 0) {
        // Messages are held until the new scene is in, then handled in order.
        slot.resumeHandler = device.scenes().onSceneLoaded([&device](const std::string&) {
            if (auto* n = device.findSystem<netsync::NetworkSystem>())
                n->client().setMessageQueueRunning(true);
        });
    }
    return slot.levelLoad;
}

void registerLoading(engine::Registry& registry) {
    registry.add<Loading>("Loading").field("bar", &Loading::bar);
}
