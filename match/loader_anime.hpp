#pragma once

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/registry.hpp"

namespace engine {
class Transform;
}

// The launcher's connecting indicator: turns about its own z axis while a particle object
// drifts out to `radius` from the centre and so orbits it. Started and stopped by scene
// bindings.
class LoaderAnime : public engine::Component {
  public:
    static constexpr float kDriftPerSecond = 0.5f;  // how fast the particles reach their orbit

    float speed = 180.0f;                       // data: degrees per second
    float radius = 1.0f;                        // data: the particles' distance from the centre
    engine::Ref<engine::GameObject> particles;  // data

    void awake() override;
    void update() override;

    void StartLoaderAnimation();
    void StopLoaderAnimation();

    bool isAnimating() const { return _isAnimating; }

  private:
    glm::vec3 _offset{0.0f};
    engine::Transform* _transform = nullptr;
    engine::Transform* _particleTransform = nullptr;
    bool _isAnimating = false;
};

void registerLoaderAnime(engine::Registry& registry);
