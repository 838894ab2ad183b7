/*
 * Answers whether a control may react to input, and makes sure on awake that its object has a rect
 * transform.
 */
#include "ui/selectable.hpp"

#include "engine/game_object.hpp"
#include "exact_component.hpp"
#include "ui/canvas_group.hpp"
#include "ui/rect_transform.hpp"

namespace ui {

bool Selectable::isInteractable() const {
    // The control's own flag, its enabled state and the canvas groups' effect must all allow it.
    return interactable && isActiveAndEnabled() && groupEffectOn(gameObject()).interactable;
}

RectTransform* Selectable::rectTransform() const {
    return exactComponent<RectTransform>(gameObject());
}

void Selectable::awake() {
    ensureRectTransform(*this);
}

}  // namespace ui
