/*
 * Answers how visible a graphic is and whether it takes a touch, joining its own settings with its
 * rectangle and the canvas groups above it. Waking guarantees the rectangle these answers depend
 * on.
 */
#include "ui/graphic.hpp"

#include "engine/game_object.hpp"
#include "exact_component.hpp"
#include "ui/canvas_group.hpp"
#include "ui/rect_transform.hpp"

namespace ui {

RectTransform* Graphic::rectTransform() const {
    return exactComponent<RectTransform>(gameObject());
}

float Graphic::effectiveAlpha() const {
    return color.w * groupEffectOn(gameObject()).alpha;
}

bool Graphic::catchesTouchAt(glm::vec2 screen) const {
    const RectTransform* rect = rectTransform();
    return rect && catchesTouchAt(screen, rect->localToScreen());
}

bool Graphic::catchesTouchAt(glm::vec2 screen, const glm::mat4& toScreen) const {
    // The cheap flags come first; the walk up through the groups runs only for a graphic that is
    // actually hit.
    if (!raycastTarget || !isActiveAndEnabled()) return false;
    const RectTransform* rect = rectTransform();
    if (!rect || !rect->containsScreenPoint(screen, toScreen)) return false;
    return groupEffectOn(gameObject()).blocksRaycasts;
}

void Graphic::awake() {
    ensureRectTransform(*this);
}

}  // namespace ui
