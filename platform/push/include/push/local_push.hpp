#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>

#include "push/push_notifications.hpp"

namespace push {

// The push client of the desktop and headless programs, where no push service reaches the
// program: notifications are delivered by the program itself (from its command line, or by a
// test). A notification that arrives is shown (logged) when the foreground display asks for
// it; one the user opens goes to the opened handler, or waits for it until the client starts,
// as one that launched the program does.
class LocalPush final : public PushNotifications {
  public:
    explicit LocalPush(std::shared_ptr<spdlog::logger> logger);

    engine::Status initialise(std::string_view appId, OpenedHandler opened) override;
    bool initialised() const override { return initialised_; }
    void setForegroundDisplay(ForegroundDisplay display) override { display_ = display; }
    ForegroundDisplay foregroundDisplay() const { return display_; }
    const std::string& applicationId() const { return appId_; }

    // A notification reaches the program while it runs.
    void arrive(const Notification& notification);
    // The user opens a notification.
    void open(Notification notification);

    // The notifications shown to the user so far.
    const std::vector<Notification>& shown() const { return shown_; }
    // Opened before the client started, waiting for its handler.
    std::size_t waiting() const { return waiting_.size(); }

  private:
    std::shared_ptr<spdlog::logger> logger_;
    bool initialised_ = false;
    std::string appId_;
    OpenedHandler opened_;
    ForegroundDisplay display_ = ForegroundDisplay::None;
    std::vector<Notification> shown_;
    std::vector<Notification> waiting_;
};

// The device's push client when it is the stand-in; nullptr otherwise.
LocalPush* findLocal(engine::Device& device);

}  // namespace push
