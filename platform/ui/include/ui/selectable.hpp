#pragma once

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

    bool isInteractable() const;
    RectTransform* rectTransform() const;  // nullptr only before the component woke

    void awake() override;
};

}  // namespace ui
