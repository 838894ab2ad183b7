#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/status.hpp"

namespace engine {
class Device;
}

namespace push {

// One notification as the service hands it over.
struct Notification {
    std::string id;
    std::string title;
    std::string body;
};

// What becomes of a notification that arrives while the program is in the foreground.
enum class ForegroundDisplay {
    None,                // handed to nobody; the user never sees it
    SystemNotification,  // shown as an ordinary system notification, as in the background
};

// The device's push-notification client. The platform's service hands notifications to the
// program; the program only starts the client and learns which notification the user opened.
// Calls and handlers on the device's main thread.
class PushNotifications {
  public:
    using OpenedHandler = std::function<void(const Notification&)>;

    virtual ~PushNotifications() = default;
    // Starts the client for the application `appId` (the service account's identifier, in
    // UUID form); `opened` runs for every notification the user opens from then on,
    // including one opened before the start. A refused identifier leaves the client off.
    virtual engine::Status initialise(std::string_view appId, OpenedHandler opened) = 0;
    virtual bool initialised() const = 0;
    virtual void setForegroundDisplay(ForegroundDisplay display) = 0;
};

// Whether `text` is an identifier of the UUID form: 36 characters, hexadecimal digits in
// groups of 8-4-4-4-12 separated by '-'.
bool isApplicationId(std::string_view text);

// The device's client, once installed; nullptr before.
PushNotifications* find(engine::Device& device);
// Installs `client` as the device's push client, replacing any earlier one.
void install(engine::Device& device, std::unique_ptr<PushNotifications> client);

}  // namespace push
