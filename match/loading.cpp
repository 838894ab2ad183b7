#include "match/loading.hpp"

#include <algorithm>

#include "engine/device.hpp"
#include "engine/instance_slot.hpp"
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

void Loading::awake() {
    engine::InstanceSlot<Loading>::set(device(), this);
    device().dontDestroyOnLoad(gameObject().transform().root().gameObject());
}

void Loading::start() {
    if (device().scenes().activeSceneName() == "Loading") startRoutine(LoadAsyncScene());
}

void Loading::showBar() {
    setWidth(bar.get(), f);
}

engine::Routine Loading::LoadAsyncScene() {
    asyncLoad = device().scenes().loadSceneAsync("Match-Launcher");
    asyncLoad->allowSceneActivation = false;
    while (!(asyncLoad->isDone && f >= kFull)) {
        if (!asyncLoad->error.empty()) co_return;  // logged by the loader; stay on this scene
        f = std::min(f + 500.0f * device().time().deltaTime, kFull);
        showBar();
        co_await engine::NextFrame{};
    }
}

void Loading::update() {
    if (device().scenes().activeSceneName() != "Loading") {
        f = std::min(f + 400.0f * device().time().deltaTime, kFull);
        showBar();
    } else if (f > 779.0f && asyncLoad) {
        asyncLoad->allowSceneActivation = true;
    }
}

std::shared_ptr<engine::AsyncLoad> networkedLevelLoad(engine::Device& device,
                                                      const std::string& scene) {
    auto& slot = device.state<LoadingSlot>();
    if (Loading* overlay = Loading::instance(device)) {
        overlay->f = 0.0f;
        overlay->gameObject().setActive(true);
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
