#pragma once

#include <memory>

#include <SDL.h>
#include <glm/glm.hpp>

#include "engine/haptics.hpp"

namespace desktop {

// The controller in use, shared with the haptics the device holds, which may outlive the
// client: closing the client empties it and the rumble goes quiet.
struct ControllerSlot {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID instance = -1;
};

// The first game controller plugged in (another takes over when it is removed). Reads the
// left stick with a dead zone, y up.
class Gamepad {
  public:
    static constexpr float kDeadZone = 0.2f;

    Gamepad();
    ~Gamepad();
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    // Device added and removed events; everything else is ignored.
    void handle(const SDL_Event& event);
    // Opens a controller already present when the client starts.
    void openFirstPresent();
    bool connected() const { return slot_->controller != nullptr; }
    glm::vec2 stick() const;
    const std::shared_ptr<ControllerSlot>& slot() const { return slot_; }

  private:
    void open(int deviceIndex);
    void close();

    std::shared_ptr<ControllerSlot> slot_;
};

// engine::Haptics as controller rumble: a warning is a long firm buzz, a medium impact a
// short knock. Silent without a controller.
class ControllerHaptics final : public engine::Haptics {
  public:
    explicit ControllerHaptics(std::shared_ptr<ControllerSlot> slot) : slot_(std::move(slot)) {}
    void pulse(engine::HapticType type) override;

  private:
    std::shared_ptr<ControllerSlot> slot_;
};

}  // namespace desktop
