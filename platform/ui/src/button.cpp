/*
 * Runs onClick for pointer clicks and code presses alike, only while the button is interactable.
 */
#include "ui/button.hpp"

namespace ui {

void Button::press() {
    if (isInteractable()) onClick.invoke(*this);
}

void Button::awake() {
    Selectable::awake();
    onClick.reportUnboundMethods(*this);
}

void Button::onPointerClick(const PointerEvent&) {
    press();
}

}  // namespace ui
