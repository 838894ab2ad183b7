#include "ui/graphic.hpp"

#include "engine/game_object.hpp"
#include "ui/canvas_group.hpp"
#include "ui/rect_transform.hpp"

namespace ui {

RectTransform* Graphic::rectTransform() const {
    return getComponent<RectTransform>();
}

float Graphic::effectiveAlpha() const {
    return color.w * groupEffectOn(gameObject()).alpha;
}

bool Graphic::catchesTouchAt(glm::vec2 screen) const {
    if (!raycastTarget || !isActiveAndEnabled()) return false;
    const RectTransform* rect = rectTransform();
    if (!rect || !rect->containsScreenPoint(screen)) return false;
    return groupEffectOn(gameObject()).blocksRaycasts;
}

void Graphic::awake() {
    ensureRectTransform(*this);
}

}  // namespace ui
