/*
 * Walks from an object up to the root and combines the enabled canvas groups on the way: alphas
 * multiply (0.5 under 0.5 gives 0.25), and one refusal is enough to turn off interaction or
 * raycasts.
 */
#include "ui/canvas_group.hpp"

#include <algorithm>
#include <typeinfo>

#include "engine/game_object.hpp"

namespace ui {

GroupEffect groupEffectOn(const engine::GameObject& object) {
    GroupEffect effect;
    for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (const auto& component : t->gameObject().components()) {
            const engine::Component& c = *component;
            if (typeid(c) != typeid(CanvasGroup) || c.isDetached() || !c.enabled()) continue;
            const auto* group = static_cast<const CanvasGroup*>(&c);
            effect.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
            effect.interactable = effect.interactable && group->interactable;
            effect.blocksRaycasts = effect.blocksRaycasts && group->blocksRaycasts;
            stop = stop || group->ignoreParentGroups;
        }
        // Checked only after the whole object is read, so the group that ignores its parents still
        // counts itself.
        if (stop) break;
    }
    return effect;
}

}  // namespace ui
