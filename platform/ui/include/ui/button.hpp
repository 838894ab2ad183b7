#pragma once

#include "ui/selectable.hpp"
#include "ui/ui_event.hpp"

namespace ui {

// A push button: a click (down and up over it) runs onClick while it is interactable.
class Button : public Selectable {
  public:
    UiEvent<> onClick;

    // Clicks the button as a touch would (nothing when it is not interactable).
    void press();
    void awake() override;
    void onPointerClick(const PointerEvent& event) override;
};

}  // namespace ui
