#pragma once

#include "engine/ref.hpp"
#include "ui/graphic.hpp"
#include "ui/selectable.hpp"
#include "ui/ui_event.hpp"

namespace ui {

// An on/off switch: a click flips it. onValueChanged runs with the new state whenever the
// state changes, by a click or by setIsOn; `graphic` (the check mark) is shown while on.
class Toggle : public Selectable {
  public:
    engine::Ref<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    void awake() override;
    void onPointerClick(const PointerEvent& event) override;

  private:
    friend void registerUi(engine::Registry& registry);
    void showState();
    bool isOn_ = false;
};

}  // namespace ui
