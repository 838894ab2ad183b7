/*
 * Sets the frame pacing, starts push notifications and loads the next scene behind the splash. The
 * routine begun in start() carries the scene change by itself, so a missing or failed notification
 * client only skips its own setup. The timer merely adds up frame time and does not control the
 * change.
 */
#include "match/splash_script.hpp"

#include "engine/device.hpp"
#include "match/scene_names.hpp"
#include "push/push_notifications.hpp"

void splashScript::awake() {
    device().time().vSyncCount = 0;
    device().time().targetFrameRate = kFrameRate;
}

void splashScript::start() {
    startPushNotifications();
    BtnAttCheck();
    startRoutine(LoadYourAsyncScene());
}

void splashScript::update() {
    timer += device().time().deltaTime;
}

// The opened handler outlives this scene, so it holds the device's logger, not the script.
void splashScript::startPushNotifications() {
    push::PushNotifications* client = push::find(device());
    if (client == nullptr) {
        device().log().error("No push-notification client on this device: none started");
        return;
    }
    // Captured by value below, so the handler keeps its own hold on the logger and needs nothing
    // from this component.
    auto log = device().logger();
    const engine::Status started = client->initialise(
        pushAppId, [log](const push::Notification& n) { HandleNotificationOpened(*log, n); });
    // The foreground display is chosen only after initialise has reported success.
    if (started) client->setForegroundDisplay(push::ForegroundDisplay::SystemNotification);
}

void splashScript::BtnAttCheck() {
    device().log().info("Tracking permission: not checked on this platform (iOS only)");
}

engine::Routine splashScript::LoadYourAsyncScene() {
    auto load = device().scenes().loadSceneAsync(scene_names::kLoading);
    // Activation is held back before the first suspension; otherwise a quick load could replace
    // the splash before the wait ends.
    load->allowSceneActivation = false;
    co_await engine::WaitForSeconds{kShortestShow};
    // Lifting the hold does not wait for loading: if that takes longer than half a second, the
    // splash stays until the scene is ready.
    load->allowSceneActivation = true;
}

void HandleNotificationOpened(spdlog::logger& log, const push::Notification& notification) {
    log.info("Notification opened: {} ({})", notification.title, notification.id);
}

void registerSplash(engine::Registry& registry) {
    registry.add<splashScript>("splashScript")
        .field("timer", &splashScript::timer)
        .field("pushAppId", &splashScript::pushAppId)
        .method("BtnAttCheck", &splashScript::BtnAttCheck);
}
