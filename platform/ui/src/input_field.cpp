/*
 * Edits the text through one path, change(), which applies the limit, updates the label and
 * notifies. Focus is held by the UI system, so activating and deactivating go through it, while
 * typing, backspace and submit act only when accepts() allows.
 */
#include "ui/input_field.hpp"

#include <algorithm>

#include "engine/device.hpp"
#include "ui/ui_system.hpp"
#include "utf8.hpp"

namespace ui {

void InputField::setText(std::string_view text) {
    change(std::string(text), true);
}

void InputField::setTextWithoutNotify(std::string_view text) {
    change(std::string(text), false);
}

void InputField::activateInputField() {
    if (!isInteractable()) return;
    if (auto* system = device().findSystem<UiSystem>()) system->focus(*this);
}

void InputField::deactivateInputField() {
    if (!focused_) return;
    if (auto* system = device().findSystem<UiSystem>()) system->clearFocus();
}

void InputField::insert(std::string_view typed) {
    if (accepts()) change(text_ + utf8::sanitized(typed), true);
}

void InputField::backspace() {
    if (!accepts() || text_.empty()) return;
    // Shortened in a copy, because change() compares with text_; cutting that in place would hide
    // the difference and lose the event.
    std::string shorter = text_;
    utf8::popBack(shorter);
    change(std::move(shorter), true);
}

void InputField::submit() {
    if (accepts()) deactivateInputField();
}

void InputField::awake() {
    Selectable::awake();
    change(text_, false);  // scene data is not cut to the limit on the way in
    onValueChanged.reportUnboundMethods(*this);
    onEndEdit.reportUnboundMethods(*this);
}

void InputField::onDisable() {
    // A hidden field cannot keep the keyboard; its edit is dropped without an end event.
    if (!focused_) return;
    if (auto* system = device().findSystem<UiSystem>()) system->dropFocus(*this);
}

void InputField::onPointerClick(const PointerEvent&) {
    activateInputField();
}

void InputField::change(std::string text, bool notify) {
    // A limit of zero or less means no limit. With a limit of 3, typing "d" after "abc" is cut
    // back to "abc", which counts as unchanged and runs no event.
    if (characterLimit > 0)
        text = std::string(utf8::prefix(text, static_cast<std::size_t>(characterLimit)));
    const bool changed = text != text_;
    // Text and label are stored before the event, so a listener reads the new state.
    text_ = std::move(text);
    if (Text* label = textComponent.get()) label->text = text_;
    if (changed && notify) onValueChanged.invoke(*this, text_);
}

}  // namespace ui
