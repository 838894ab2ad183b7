/*
 * Holds an on/off state, flips it on a click if the control is interactable, and enables or
 * disables a mark graphic to match; setIsOn notifies listeners only on a change.
 */
#include "ui/toggle.hpp"

namespace ui {

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    setIsOnWithoutNotify(on);
    onValueChanged.invoke(*this, isOn_);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showState();
}

void Toggle::awake() {
    Selectable::awake();
    showState();
    onValueChanged.reportUnboundMethods(*this);
}

void Toggle::onPointerClick(const PointerEvent&) {
    if (isInteractable()) setIsOn(!isOn_);
}

void Toggle::showState() {
    if (Graphic* mark = graphic.get()) mark->setEnabled(isOn_);
}

}  // namespace ui
