/*
 * Fits a root canvas to the screen: its size in canvas units times its scale equals the screen in
 * pixels. The scale is either fixed or derived from a reference resolution. Enabling and disabling
 * move the canvas in and out of the UI system's stack, if the device has that system.
 */
#include "ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/device.hpp"
#include "exact_component.hpp"
#include "ui/rect_transform.hpp"
#include "ui/ui_system.hpp"

namespace ui {

float scaleForScreen(glm::vec2 screen, glm::vec2 reference, float match) {
    // The condition is negated as a whole so that a NaN side also ends in the fallback of 1.
    if (!(screen.x > 0.0f && screen.y > 0.0f && reference.x > 0.0f && reference.y > 0.0f))
        return 1.0f;
    // Blending the logarithms keeps the result symmetric: halving one side and doubling the
    // other at match 0.5 leaves the scale at 1.
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    const float t = std::clamp(match, 0.0f, 1.0f);
    // A 1600 x 900 screen against 800 x 600 gives 2 at match 0, 1.5 at match 1 and their geometric
    // mean, about 1.73, at 0.5.
    return std::exp2(logWidth + (logHeight - logWidth) * t);
}

float Canvas::effectiveScale() const {
    if (scaleMode == ScaleMode::ScaleWithScreenSize) {
        const engine::DeviceFacts& facts = device().facts();
        const glm::vec2 screen(static_cast<float>(facts.screenWidth),
                               static_cast<float>(facts.screenHeight));
        return scaleForScreen(screen, referenceResolution, matchWidthOrHeight);
    }
    return scaleFactor > 0.0f ? scaleFactor : 1.0f;
}

bool Canvas::isRootCanvas() const {
    for (const engine::Transform* t = transform().parent(); t; t = t->parent())
        if (exactComponent<Canvas>(t->gameObject())) return false;
    return true;
}

void Canvas::fitToScreen() {
    if (!isRootCanvas()) return;
    const engine::DeviceFacts& facts = device().facts();
    const glm::vec2 screen(static_cast<float>(std::max(facts.screenWidth, 0)),
                           static_cast<float>(std::max(facts.screenHeight, 0)));
    const float scale = effectiveScale();
    RectTransform& rect = ensureRectTransform(*this);
    const Fit fit{screen, scale, device().hierarchyVersion()};
    // Equal inputs alone are not enough to skip the work: the scale or the rectangle may have been
    // changed from elsewhere since the last fit.
    if (fit == fitted_ && transform().localScale() == glm::vec3(scale) &&
        rect.covers(screen / scale, screen * 0.5f))
        return;
    transform().setLocalScale(glm::vec3(scale));
    rect.coverScreen(screen / scale, screen * 0.5f);
    // The version is read again after the writes, so a change they make to it does not force
    // another fit next time.
    fitted_ = {screen, scale, device().hierarchyVersion()};
}

void Canvas::awake() {
    fitToScreen();
}

void Canvas::onEnable() {
    if (auto* system = device().findSystem<UiSystem>()) system->addCanvas(*this);
}

void Canvas::onDisable() {
    if (auto* system = device().findSystem<UiSystem>()) system->removeCanvas(*this);
}

}  // namespace ui
