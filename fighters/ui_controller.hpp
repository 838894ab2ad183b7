#pragma once

#include <cstdint>

#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "ui/pointer.hpp"

// A small keyboard controller for a character with a rigid body (not used by the fighters):
// "Jump" jumps from the ground, holding left Shift flies up on a jetpack a little faster,
// and the air slows the body down. Its first child is the ground checker.
class UIController : public engine::Component, public ui::PointerHandler {
  public:
    float JumpHeight = 2.0f;      // data: apex of a jump, in units
    float jetpackForce = 1.0f;    // data: upward speed while the jetpack is on
    float GroundDistance = 0.2f;  // data: radius of the ground check
    float Speed = 5.0f;           // data
    std::uint32_t Ground = 0;     // data: layer mask of the ground
    bool _isGrounded = true;
    bool isJetpack = false;
    bool touching = false;

    void EnableJetpack() { isJetpack = true; }
    void DisableJetpack() { isJetpack = false; }

    void awake() override;
    void update() override;
    void onPointerDown(const ui::PointerEvent& event) override;
    void onPointerUp(const ui::PointerEvent& event) override;

  private:
    float baseSpeed_ = 5.0f;
    engine::Ref<engine::GameObject> groundChecker_;
};

void registerUIController(engine::Registry& registry);
