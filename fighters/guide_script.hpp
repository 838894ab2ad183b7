#pragma once

#include <glm/glm.hpp>

#include "engine/component.hpp"

// The guide ball of a throw: the thrown fighter follows it until it falls to the ground. It
// lives 2 s at most, turns about its vertical axis every frame, and goes at once when it
// touches the object named "GroundLevel". With a rigid body the physics flies it; without
// one (a device without the physics layer) it flies itself under gravity.
class guideScript : public engine::Component {
  public:
    static constexpr float kGravity = 9.81f;

    // The launch velocity, in units per second.
    void launch(const glm::vec3& velocity);
    const glm::vec3& velocity() const { return velocity_; }

    void awake() override;
    void start() override;
    void update() override;
    void onCollisionEnter(engine::Component& other) override;

  private:
    glm::vec3 velocity_{0.0f};
};
