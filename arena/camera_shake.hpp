#pragma once

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/registry.hpp"

// A short shake of a transform (the main camera): while shakeDuration is above 0, the
// transform sits at a random offset around originalPos. Writing a positive shakeDuration
// starts a shake; when it runs out the transform stays at its last offset until something
// else moves it (the camera follow does).
class CameraShake : public engine::Component {
  public:
    engine::Ref<engine::GameObject> camTransform;  // data; this object when empty
    float shakeDuration = 0.0f;
    float shakeAmount = 0.7f;     // data: radius of the random offset
    float decreaseFactor = 1.0f;  // data: how fast shakeDuration runs down
    glm::vec3 originalPos{0.0f};  // the rest position, kept by the camera follow

    void awake() override;
    void update() override;
};

void registerCameraShake(engine::Registry& registry);
