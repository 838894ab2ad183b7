#pragma once

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "ui/pointer.hpp"

namespace engine {
class Device;
}

// The on-screen joystick of a match: a control area on the canvas where a touch shows the
// joystick's base under the finger and a drag walks the fighter. Its first child is the base,
// the base's first child the handle. The input is the finger's offset from the base centre
// in base radii: zero inside the dead zone, never longer than 1; past the move threshold the
// base follows the finger. Each drag writes the input into the device's own fighter
// (PlayerManager::instance) as (x, 0, y); the release writes zero.
class FloatingJoystick : public engine::Component, public ui::PointerHandler {
  public:
    float handleRange = 1.0f;    // data: scale of the handle's shown offset
    float deadZone = 0.0f;       // data: inputs shorter than this read zero
    float moveThreshold = 1.0f;  // data: beyond this the base follows the finger

    // The joystick of the device's current scene, or nullptr.
    static FloatingJoystick* current(engine::Device& device);

    const glm::vec2& input() const { return input_; }
    // The base is shown while the player drags; the fighter walks while it is.
    bool baseShown() const;
    // A finger went down on the joystick and has not been lifted.
    bool touched() const { return touched_; }

    void awake() override;
    void start() override;
    void onDestroy() override;

    void onPointerDown(const ui::PointerEvent& event) override;
    void onDrag(const ui::PointerEvent& event) override;
    void onPointerUp(const ui::PointerEvent& event) override;

  private:
    engine::GameObject* base() const;
    engine::GameObject* handle() const;
    float baseRadius() const;  // screen pixels
    void placeHandle();

    glm::vec2 input_{0.0f};
    bool touched_ = false;
};

void registerFloatingJoystick(engine::Registry& registry);
