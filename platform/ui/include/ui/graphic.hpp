#pragma once

#include <glm/glm.hpp>

#include "engine/component.hpp"

namespace engine {
class Registry;
}

namespace ui {

class RectTransform;

// Base of everything a canvas draws (images, text). Touches are tested against graphics: the
// topmost one under the pointer that catches touches receives them, on behalf of the first
// control found on its object or above it.
class Graphic : public engine::Component {
  public:
    glm::vec4 color{1.0f};      // r, g, b, a in 0..1
    bool raycastTarget = true;  // catches touches

    // The element's RectTransform; nullptr only before the component woke.
    RectTransform* rectTransform() const;
    // The colour's alpha faded by the canvas groups above.
    float effectiveAlpha() const;
    // Active, enabled, catching touches, not under a group that lets touches through, and
    // covering the screen point.
    bool catchesTouchAt(glm::vec2 screen) const;
    // The same under the element's local-to-screen mapping, computed already.
    bool catchesTouchAt(glm::vec2 screen, const glm::mat4& toScreen) const;

    void awake() override;
};

}  // namespace ui
