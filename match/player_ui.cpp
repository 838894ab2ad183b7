/*
 * Ties one floating display to one fighter. SetTarget stores the fighter, caches the renderer
 * whose visibility later drives the fade, and applies colour and own-player layout once. After
 * that, update refreshes group size and health or destroys the display when its target is gone,
 * and lateUpdate sets the transparency and moves the display to the projected head position. The
 * fighter is looked up through the target reference at each use, so no raw pointer to it is kept
 * between frames.
 */
#include "match/player_ui.hpp"

#include "engine/device.hpp"
#include "fighters/player_manager.hpp"
#include "match/ui_text.hpp"
#include "render/camera.hpp"
#include "render/renderer.hpp"
#include "ui/canvas_group.hpp"
#include "ui/graphic.hpp"
#include "ui/rect_transform.hpp"
#include "ui/slider.hpp"

// On the match canvas, behind its other elements.
void PlayerUI::awake() {
    if (engine::GameObject* canvas = device().find("Canvas")) {
        transform().setParent(&canvas->transform(), false);
        transform().setAsFirstSibling();
    }
}

PlayerManager* PlayerUI::fighter() const {
    engine::GameObject* t = target.get();
    return t ? t->getComponent<PlayerManager>() : nullptr;
}

void PlayerUI::SetTarget(engine::Ref<engine::GameObject> fighterObject) {
    target = fighterObject;
    // NaN compares unequal to everything, itself included, so the first health share of the new
    // target is written to the slider whatever the bar showed before.
    shownHealth_ = std::numeric_limits<float>::quiet_NaN();
    PlayerManager* f = fighter();
    if (f == nullptr) {
        device().log().error("PlayerUI: the target handed to SetTarget is missing");
        return;
    }
    targetRenderer = engine::Ref<render::Renderer>(
        f->transform().root().gameObject().getComponent<render::Renderer>());
    // Ownership alone does not single out the local player's fighter, so bots are ruled out too
    // and keep their health bar.
    if (!f->isBot && f->isMine()) {
        if (auto* b = bar.get()) b->setActive(false);
        if (auto* block = top.get())
            if (auto* rect = block->getComponent<ui::RectTransform>())
                rect->setLocalPosition({0.0f, -67.0f});
    }
    if (nameText) setLabel(nameText.get(), f->Nickname);
    paint(materialColour(device(), f->skinMaterial));
}

void PlayerUI::paint(const glm::vec4& colour) {
    for (engine::GameObject* part : {nameText.get(), bar.get(), countText.get()})
        if (part != nullptr)
            for (ui::Graphic* g : part->getComponentsInChildren<ui::Graphic>(true))
                g->color = glm::vec4(glm::vec3(colour), g->color.w);
}

void PlayerUI::SetName(std::string name) {
    shownName = std::move(name);
    setLabel(nameText.get(), shownName);
}

void PlayerUI::update() {
    PlayerManager* f = fighter();
    if (f == nullptr) {
        // A null fighter can also mean that the target lacks a PlayerManager, so the reference
        // itself decides whether the display goes.
        if (target.isGone()) device().destroy(gameObject());
        return;
    }
    // The fighter counts as part of its group: with 4 minions the label reads 5.
    setLabel(countText.get(), std::to_string(f->minionCount + 1));
    // A maximum of zero would make this a division by zero, so the bar waits until the maximum is
    // positive. Health 30 of 120 gives a share of 0.25.
    if (f->maxHealth > 0.0f) showHealth(f->Health / f->maxHealth);
}

// The bar is moved only when the share changes: health changes seldom, frames come 60 a second.
void PlayerUI::showHealth(float share) {
    if (share == shownHealth_) return;
    if (auto* s = healthSlider.get())
        if (auto* slider = s->getComponent<ui::Slider>()) {
            slider->setValue(share);
            // Remembered only after the slider took the value, so while the slider is missing the
            // write is tried again on the next frame.
            shownHealth_ = share;
        }
}

// Above the fighter's head (the frame step removes the display once its fighter is gone).
void PlayerUI::lateUpdate() {
    // Comes before the early return below, so the fade still follows the renderer when there is no
    // camera to place the display with.
    showWhileSeen();
    engine::GameObject* t = target.get();
    render::Camera* camera = render::Camera::main(device());
    auto* rect = getComponent<ui::RectTransform>();
    if (t == nullptr || camera == nullptr || rect == nullptr) return;
    targetPosition = t->transform().position() + glm::vec3(0.0f, characterControllerHeight, 0.0f);
    // The height is added in world units before projecting, the offset afterwards in screen units:
    // by default 2 units above the fighter's position, then 30 pixels more.
    const glm::vec3 screen = camera->worldToScreenPoint(targetPosition) + screenOffset;
    rect->setPosition({screen.x, screen.y});
}

// The display fades out rather than deactivating, as an inactive display would never run
// again to come back.
void PlayerUI::showWhileSeen() {
    const render::Renderer* look = targetRenderer.get();
    auto* group = getComponent<ui::CanvasGroup>();
    // With no renderer or no canvas group the alpha stays as it was, so a fighter without a
    // renderer on its root keeps its display shown.
    if (look != nullptr && group != nullptr) group->alpha = look->isVisible() ? 1.0f : 0.0f;
}

void registerPlayerUI(engine::Registry& registry) {
    registry.add<PlayerUI>("PlayerUI")
        .field("screenOffset", &PlayerUI::screenOffset)
        .field("characterControllerHeight", &PlayerUI::characterControllerHeight)
        .field("nameText", &PlayerUI::nameText)
        .field("healthSlider", &PlayerUI::healthSlider)
        .field("bar", &PlayerUI::bar)
        .field("top", &PlayerUI::top)
        .field("countText", &PlayerUI::countText)
        .method("SetTarget", &PlayerUI::SetTarget)
        .method("SetName", &PlayerUI::SetName);
}
