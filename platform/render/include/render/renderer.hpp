#pragma once

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "render/camera.hpp"

namespace render {

class DrawCollector;

// Something drawn, as far as cameras care: a box around it in its object's local space, and
// whether any camera saw it in the last visibility pass (CameraSystem). When that changes, the
// pass calls onBecameVisible or onBecameInvisible on every component of the object. A disabled
// or inactive renderer counts as unseen.
class Renderer : public engine::Component {
  public:
    // Scene data: the local box.
    glm::vec3 boundsCenter{0.0f, 0.5f, 0.0f};
    glm::vec3 boundsSize{1.0f, 1.0f, 1.0f};

    void awake() override;

    bool isVisible() const { return visible_; }
    // The local box carried into world space, as an axis-aligned box around it.
    Bounds worldBounds() const;
    Bounds worldBounds(const glm::mat4& localToWorld) const;

    // Adds what this renderer draws this frame; `localToWorld` is its object's matrix. The
    // base draws nothing (a bounds-only renderer).
    virtual void collect(DrawCollector& /*out*/, const glm::mat4& /*localToWorld*/) {}
    // Brings the local box up to date with what the renderer draws; called before every view
    // test. The base keeps the box it was given.
    virtual void refreshBounds() {}

  private:
    friend class CameraSystem;
    bool visible_ = false;
};

}  // namespace render
