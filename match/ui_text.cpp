/*
 * Small helpers that change text, width, slider values and list layout on interface objects. An
 * object without the needed component is left as it is, so callers need not check first.
 */
#include "match/ui_text.hpp"

#include <algorithm>

#include "engine/game_object.hpp"
#include "ui/rect_transform.hpp"
#include "ui/slider.hpp"
#include "ui/text.hpp"

void setLabel(engine::GameObject* object, const std::string& text) {
    if (object == nullptr) return;
    if (auto* label = object->getComponent<ui::Text>()) label->text = text;
}

std::string labelOf(engine::GameObject* object) {
    if (object == nullptr) return {};
    auto* label = object->getComponent<ui::Text>();
    return label != nullptr ? label->text : std::string();
}

void setWidth(engine::GameObject* object, float width) {
    if (object == nullptr) return;
    if (auto* rect = object->getComponent<ui::RectTransform>())
        rect->setSizeWithCurrentAnchors(ui::Axis::Horizontal, width);
}

void decaySlider(engine::GameObject& object, float amount, float floor) {
    auto* slider = object.getComponent<ui::Slider>();
    if (slider == nullptr) return;
    // A value already at or below the floor is not raised to it. From 0.3, an amount of 0.1 with a
    // floor of 0.25 stops at 0.25.
    if (slider->value() > floor) slider->setValue(std::max(floor, slider->value() - amount));
}

void stackDownwards(engine::GameObject& list) {
    float top = 0.0f;
    for (engine::Transform* child : list.transform().children()) {
        auto* rect = child->gameObject().getComponent<ui::RectTransform>();
        // Children on their way out are skipped, so the ones below close the gap at once.
        if (rect == nullptr || child->gameObject().isBeingDestroyed()) continue;
        // Anchors and pivot go to the top centre first, because the anchored position is measured
        // between them. Heights of 40 and 30 then place the first two children at 0 and -40, and a
        // third at -70.
        rect->setAnchorMin({0.5f, 1.0f});
        rect->setAnchorMax({0.5f, 1.0f});
        rect->setPivot({0.5f, 1.0f});
        rect->setAnchoredPosition({0.0f, -top});
        top += rect->sizeDelta().y;
    }
}
