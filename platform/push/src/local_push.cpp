/*
 * Holds opened notifications in waiting_ until initialise() has stored a handler, then replays
 * them in the order they were opened; arriving ones are recorded only while the display setting
 * asks for it.
 */
#include "push/local_push.hpp"

#include <utility>

namespace push {

LocalPush::LocalPush(std::shared_ptr<spdlog::logger> logger) : logger_(std::move(logger)) {}

engine::Status LocalPush::initialise(std::string_view appId, OpenedHandler opened) {
    if (!isApplicationId(appId)) {
        logger_->error(
            "Push notifications not started: the application id '{}' is not of the "
            "form xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx",
            appId);
        return engine::Status::error("bad push application id");
    }
    initialised_ = true;
    appId_ = std::string(appId);
    opened_ = std::move(opened);
    logger_->info("Push notifications started for {}", appId_);
    // The flag and handler are set first so that open() delivers instead of queueing again. The
    // queue is moved out because open() appends to waiting_ when the handler is empty, which would
    // invalidate this loop's iterators.
    auto waiting = std::exchange(waiting_, {});
    for (Notification& n : waiting) open(std::move(n));
    return engine::Status::ok();
}

void LocalPush::arrive(const Notification& notification) {
    if (display_ != ForegroundDisplay::SystemNotification) return;
    logger_->info("Notification shown: {}: {}", notification.title, notification.body);
    shown_.push_back(notification);
}

void LocalPush::open(Notification notification) {
    if (!initialised_ || !opened_) {
        waiting_.push_back(std::move(notification));
        return;
    }
    opened_(notification);
}

LocalPush* findLocal(engine::Device& device) {
    return dynamic_cast<LocalPush*>(find(device));
}

}  // namespace push
