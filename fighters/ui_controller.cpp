/*
 * Each update reads the body's velocity, changes it for the jump, the jetpack and the damping in
 * that order, and writes it back once.
 */
#include "fighters/ui_controller.hpp"

#include <cmath>

#include "engine/device.hpp"
#include "fighters/body_parts.hpp"
#include "fighters/controller_keys.hpp"

void UIController::awake() {
    // The boost is worked out from this saved value, so holding the key does not compound it: 5
    // becomes 6.25 and stays there.
    baseSpeed_ = Speed;
    if (engine::Transform* first = transform().child(0))
        groundChecker_ = engine::Ref<engine::GameObject>(first->gameObject());
}

void UIController::update() {
    engine::Device& d = device();
    const engine::GameObject* checker = groundChecker_.get();
    const glm::vec3 feet = checker ? checker->transform().position() : transform().position();
    _isGrounded = body_parts::sphereTouchesSolid(d, feet, GroundDistance, Ground);
    glm::vec3 velocity = body_parts::velocity(gameObject());
    // The launch speed for height h under a negative gravity g is sqrt(-2gh): 2 units at -9.81
    // need about 6.26.
    if (jumpWentDown(d) && _isGrounded)
        velocity.y += std::sqrt(-2.0f * JumpHeight * body_parts::verticalGravity(d));
    isJetpack = leftShiftHeld(d);
    if (isJetpack) {
        Speed = 1.25f * baseSpeed_;
        // Replaces the vertical speed, so a jump begun in the same update is overridden.
        velocity.y = jetpackForce;
    } else {
        Speed = baseSpeed_;
    }
    // Takes off half the velocity per second on all axes: 1 percent in a 0.02 second frame.
    velocity -= 0.5f * velocity * d.time().deltaTime;
    body_parts::setVelocity(gameObject(), velocity);
}

void UIController::onPointerDown(const ui::PointerEvent& /*event*/) {
    touching = true;
}

void UIController::onPointerUp(const ui::PointerEvent& /*event*/) {
    touching = false;
}

void registerUIController(engine::Registry& registry) {
    registry.add<UIController>("UIController")
        .field("JumpHeight", &UIController::JumpHeight)
        .field("jetpackForce", &UIController::jetpackForce)
        .field("GroundDistance", &UIController::GroundDistance)
        .field("Speed", &UIController::Speed)
        .field("Ground", &UIController::Ground)
        .method("EnableJetpack", &UIController::EnableJetpack)
        .method("DisableJetpack", &UIController::DisableJetpack);
}
