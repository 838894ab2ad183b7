/*
 * Shakes a transform by placing it, frame by frame, at a fresh random offset from originalPos, so
 * the offsets do not add up. awake records the first rest position.
 */
#include "arena/camera_shake.hpp"

#include "engine/device.hpp"

namespace {
// A uniformly random point inside the unit ball.
glm::vec3 insideUnitBall(engine::Random& random) {
    // Points of the cube are drawn until one falls inside the ball; about 52 percent do, so it
    // takes about two draws on average.
    for (;;) {
        const glm::vec3 p(random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f),
                          random.range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
}  // namespace

void CameraShake::awake() {
    engine::GameObject* target = camTransform ? camTransform.get() : &gameObject();
    originalPos = target->transform().localPosition();
}

void CameraShake::update() {
    if (shakeDuration <= 0.0f) return;
    engine::GameObject* target = camTransform ? camTransform.get() : &gameObject();
    target->transform().setLocalPosition(originalPos +
                                         insideUnitBall(device().random()) * shakeAmount);
    // A duration of 0.5 with a factor of 2 lasts about 0.25 seconds.
    shakeDuration -= device().time().deltaTime * decreaseFactor;
}

void registerCameraShake(engine::Registry& registry) {
    registry.add<CameraShake>("CameraShake")
        .field("camTransform", &CameraShake::camTransform)
        .field("shakeAmount", &CameraShake::shakeAmount)
        .field("decreaseFactor", &CameraShake::decreaseFactor);
}
