#pragma once

#include <string>
#include <string_view>

#include "engine/ref.hpp"
#include "ui/selectable.hpp"
#include "ui/text.hpp"
#include "ui/ui_event.hpp"

namespace ui {

// A one-line text entry. A tap focuses it (one field per device has the focus, see
// UiSystem); typing then appends at the end, backspace removes the last character, and submit
// or the loss of focus ends the edit. onValueChanged runs with the new text on every change,
// onEndEdit with the final text when an edit ends. characterLimit (0: none) counts characters,
// not bytes. `textComponent`, when set, shows the text.
class InputField : public Selectable {
  public:
    int characterLimit = 0;
    engine::Ref<Text> textComponent;
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    void setText(std::string_view text);  // cut to the limit; notifies when it changes
    void setTextWithoutNotify(std::string_view text);

    bool isFocused() const { return focused_; }
    // Takes the device's focus (ends the edit of the field that had it); nothing when not
    // interactable or when the device has no UI system.
    void activateInputField();
    // Ends the edit: runs onEndEdit and gives up the focus.
    void deactivateInputField();

    // Keyboard entry; ignored unless focused and interactable. Typed text loses malformed
    // UTF-8 and control characters on the way in.
    void insert(std::string_view typed);
    void backspace();
    void submit();

    void awake() override;
    void onDisable() override;
    void onPointerClick(const PointerEvent& event) override;

  private:
    friend void registerUi(engine::Registry& registry);
    friend class UiSystem;
    bool accepts() const { return focused_ && isInteractable(); }
    void change(std::string text, bool notify);

    std::string text_;
    bool focused_ = false;  // set and cleared by UiSystem
};

}  // namespace ui
