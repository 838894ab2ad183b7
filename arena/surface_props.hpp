#pragma once

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"

namespace render {
class MeshRenderer;
}

// Small props that keep a surface or a child in shape every frame.

// Scrolls the water texture of its renderer's own material by `movement` a second.
class MaterialOffsetMove : public engine::Component {
  public:
    glm::vec2 movement{0.0f};                    // data: texture units per second
    engine::Ref<render::MeshRenderer> material;  // the renderer's own material instance

    void awake() override;
    void update() override;
};

// Keeps its object at the scale `v1` whatever uniform scale its hierarchy's root has (a
// display riding on a growing fighter).
class LocationScaler : public engine::Component {
  public:
    glm::vec3 v1{1.0f};  // data
    void update() override;
};

// Points its object's forward axis straight up.
class lookAtScript : public engine::Component {
  public:
    void update() override;
};

void registerSurfaceProps(engine::Registry& registry);
