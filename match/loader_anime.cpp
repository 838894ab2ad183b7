/*
 * Turns its own transform and moves the particles' transform towards an offset on the x axis, once
 * StartLoaderAnimation has set the flag and the offset. awake must run before update, which uses
 * the transform cached there.
 */
#include "match/loader_anime.hpp"

#include "engine/device.hpp"
#include "engine/math.hpp"
#include "engine/transform.hpp"
#include "match/splash_script.hpp"

void LoaderAnime::awake() {
    _transform = &transform();
    if (auto* p = particles.get()) _particleTransform = &p->transform();
    device().time().vSyncCount = 0;
    device().time().targetFrameRate = splashScript::kFrameRate;
}

void LoaderAnime::update() {
    if (!_isAnimating) return;
    const float dt = device().time().deltaTime;
    // At 180 degrees per second, a frame of 0.02 s turns 3.6 degrees.
    _transform->rotate({0.0f, 0.0f, speed * dt});
    // The particle object may have gone with its own scene object: the handle tells.
    if (particles.get() != nullptr && _particleTransform != nullptr)
        _particleTransform->setLocalPosition(engine::math::moveTowards(
            _particleTransform->localPosition(), _offset, kDriftPerSecond * dt));
}

void LoaderAnime::StartLoaderAnimation() {
    _isAnimating = true;
    // The radius is read here, so a later change to it counts from the next start.
    _offset = glm::vec3(radius, 0.0f, 0.0f);
    if (auto* p = particles.get()) p->setActive(true);
}

void LoaderAnime::StopLoaderAnimation() {
    if (auto* p = particles.get()) p->setActive(false);
}

void registerLoaderAnime(engine::Registry& registry) {
    registry.add<LoaderAnime>("LoaderAnime")
        .field("speed", &LoaderAnime::speed)
        .field("radius", &LoaderAnime::radius)
        .field("particles", &LoaderAnime::particles)
        .method("StartLoaderAnimation", &LoaderAnime::StartLoaderAnimation)
        .method("StopLoaderAnimation", &LoaderAnime::StopLoaderAnimation);
}
