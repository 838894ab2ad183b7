#include "ui/button.hpp"

namespace ui {

void Button::press() {
    if (isInteractable()) onClick.invoke(*this);
}

void Button::onPointerClick(const PointerEvent&) {
    press();
}

}  // namespace ui
