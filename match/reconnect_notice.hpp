#pragma once

#include "engine/device.hpp"
#include "engine/ref.hpp"
#include "engine/system.hpp"
#include "net/client.hpp"

// While the room connection is being won back after it dropped, a themed banner over the
// screen says "Reconnecting…" and the log says so once; the banner goes when the seat is
// back or the room is lost. Headless runs have only the log lines.
class ReconnectNotice final : public engine::System {
  public:
    static constexpr const char* kText = "Reconnecting…";

    explicit ReconnectNotice(engine::Device& device) : device_(device) {}
    void afterUpdate() override;

  private:
    net::Client* client() const;
    bool reconnecting() const;
    void show();
    void hide();
    engine::GameObject* makeBanner(engine::GameObject& canvas);

    engine::Device& device_;
    bool shown_ = false;
    engine::Ref<engine::GameObject> banner_;
};

void installReconnectNotice(engine::Device& device);
