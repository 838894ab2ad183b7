#pragma once

#include "engine/component.hpp"

namespace engine {
class GameObject;
}

namespace ui {

// Settings that apply to every element of the subtree it sits on: a fade, and whether the
// controls inside react and catch touches. Groups multiply down the hierarchy until one that
// ignores its parents. A non-interactable group still catches touches (its controls simply
// do not react); one that does not block raycasts lets touches through to what lies behind.
class CanvasGroup final : public engine::Component {
  public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// The combined effect of the enabled groups on an object and its ancestors.
struct GroupEffect {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupEffect groupEffectOn(const engine::GameObject& object);

}  // namespace ui
