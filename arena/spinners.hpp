#pragma once

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/registry.hpp"

// Decorations that turn their object about one of its own axes every frame.

// Turns its object `degreesPerSecond` about the local `axis`.
void spinLocally(engine::Component& spinner, const glm::vec3& axis, float degreesPerSecond);

// -10 degrees a second about the local z axis.
class Rotate : public engine::Component {
  public:
    static constexpr float kDegreesPerSecond = -10.0f;
    void update() override { spinLocally(*this, {0.0f, 0.0f, 1.0f}, kDegreesPerSecond); }
};

// -1000 degrees a second about the local z axis.
class Rotate1 : public engine::Component {
  public:
    static constexpr float kDegreesPerSecond = -1000.0f;
    void update() override { spinLocally(*this, {0.0f, 0.0f, 1.0f}, kDegreesPerSecond); }
};

// `rotationSpeed` degrees a second about the local up axis.
class Rotator : public engine::Component {
  public:
    float rotationSpeed = 0.0f;  // data
    void update() override { spinLocally(*this, {0.0f, 1.0f, 0.0f}, rotationSpeed); }
};

// `RotationSpeed` degrees a second about the local up axis.
class spin : public engine::Component {
  public:
    float RotationSpeed = 0.0f;  // data
    void update() override { spinLocally(*this, {0.0f, 1.0f, 0.0f}, RotationSpeed); }
};

void registerSpinners(engine::Registry& registry);
