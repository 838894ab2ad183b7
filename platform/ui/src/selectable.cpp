#include "ui/selectable.hpp"

#include "engine/game_object.hpp"
#include "ui/canvas_group.hpp"
#include "ui/rect_transform.hpp"

namespace ui {

bool Selectable::isInteractable() const {
    return interactable && isActiveAndEnabled() && groupEffectOn(gameObject()).interactable;
}

RectTransform* Selectable::rectTransform() const {
    return getComponent<RectTransform>();
}

void Selectable::awake() {
    ensureRectTransform(*this);
}

}  // namespace ui
