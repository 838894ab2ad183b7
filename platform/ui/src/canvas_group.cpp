#include "ui/canvas_group.hpp"

#include <algorithm>

#include "engine/game_object.hpp"

namespace ui {

GroupEffect groupEffectOn(const engine::GameObject& object) {
    GroupEffect effect;
    for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (const CanvasGroup* group : t->gameObject().getComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            effect.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
            effect.interactable = effect.interactable && group->interactable;
            effect.blocksRaycasts = effect.blocksRaycasts && group->blocksRaycasts;
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) break;
    }
    return effect;
}

}  // namespace ui
