#pragma once

#include <string>

#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "engine/routine.hpp"

namespace push {
struct Notification;
}
namespace spdlog {
class logger;
}

// The splash scene's script: fixes the frame rate, starts the push-notification client and
// brings in the scene "Loading", holding it until the splash has shown for half a second.
class splashScript : public engine::Component {
  public:
    static constexpr int kFrameRate = 60;
    static constexpr float kShortestShow = 0.5f;  // seconds the splash stays at least

    float timer = 0.0f;     // seconds since the splash started
    std::string pushAppId;  // data: the push service account's application id (UUID form)

    void awake() override;
    void start() override;
    void update() override;

    void BtnAttCheck();

  private:
    void startPushNotifications();
    engine::Routine LoadYourAsyncScene();
};

// What the program does when the user opens a notification: it only notes it.
void HandleNotificationOpened(spdlog::logger& log, const push::Notification& notification);

void registerSplash(engine::Registry& registry);
