#pragma once

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "ui/pointer.hpp"

namespace engine {
class Registry;
}

namespace ui {

class RectTransform;

// Base of the controls. A control reacts only while it is interactable: its own flag, active
// and enabled, and every canvas group above it allowing interaction. A control that does not
// react still takes the touches that land on it.
class Selectable : public engine::Component, public PointerHandler {
  public:
    bool interactable = true;
    // How the renderer tints the control's own graphic in each state (multiplied in).
    glm::vec4 hoverTint{1.0f};
    glm::vec4 pressedTint{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    bool isInteractable() const;
    RectTransform* rectTransform() const;  // nullptr only before the component woke

    void awake() override;
};

}  // namespace ui
