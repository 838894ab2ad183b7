/*
 * Keeps a marker on the canvas for a fighter outside the view. start() looks up the fighter,
 * camera and canvas and builds the marker; update() then refreshes the group size, works out the
 * marker's place and either hides it or turns its arrow and shows it. placeMarker leaves its
 * verdict in m_outOfScreen, which update() reads straight after, so the two must stay in that
 * order. The place and the roll come from free functions that use only their arguments.
 */
#include "match/target_indicator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/device.hpp"
#include "engine/math.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_modes.hpp"
#include "match/statics.hpp"
#include "match/ui_text.hpp"
#include "render/camera.hpp"
#include "ui/image.hpp"
#include "ui/rect_transform.hpp"
#include "ui/text.hpp"

namespace {
constexpr glm::vec2 kMarkerSize{64.0f, 64.0f};  // canvas units, before m_targetIconScale

// Scales a point so that its largest component reaches 1: onto the view's border. When no
// component is positive the longer of x and y is used, so the point never divides by zero.
glm::vec3 pushedToBorder(glm::vec3 v) {
    // For (2, 0.5, 0) the divisor is 2, giving (1, 0.25, 0). For (-0.5, -0.2, 0) no component is
    // positive, so 0.5 divides and gives (-1, -0.4, 0). A zero vector comes back unchanged.
    float m = 0.0f;
    if (v.x > m) m = v.x;
    if (v.y > m) m = v.y;
    if (v.z > m) m = v.z;
    if (m <= 0.0f) m = std::max(std::abs(v.x), std::abs(v.y));
    return m > 0.0f ? v / m : v;
}

// The lower bound is applied last, so it wins when the band is inverted, as on a screen narrower
// than two edge buffers; std::clamp would be undefined there.
float clampedToBand(float value, float low, float high) {
    return std::max(low, std::min(value, high));
}
}  // namespace

EdgeMarkerPlace edgeMarkerPlace(glm::vec3 viewport, glm::vec2 screenSize, float edgeBuffer) {
    EdgeMarkerPlace place;
    place.offScreen =
        viewport.x > 1.0f || viewport.y > 1.0f || viewport.x < 0.0f || viewport.y < 0.0f;
    // A point behind the camera projects mirrored, so both axes are flipped. Depth is set to 0 to
    // keep it out of the search for the largest component. On a 1000 by 500 screen with a buffer
    // of 40, (1.5, 0.2, -4) flips to (-0.5, 0.8, 0), is pushed to (-0.625, 1, 0) and ends at pixel
    // (40, 460).
    if (viewport.z < 0.0f)
        viewport = pushedToBorder(glm::vec3(1.0f - viewport.x, 1.0f - viewport.y, 0.0f));
    place.screen = {
        clampedToBand(viewport.x * screenSize.x, edgeBuffer, screenSize.x - edgeBuffer),
        clampedToBand(viewport.y * screenSize.y, edgeBuffer, screenSize.y - edgeBuffer)};
    return place;
}

// atan2 takes x first, so the angle runs clockwise from straight up. A point to the left gives
// roll 0, one above -90 and one to the right -180, which suits an arrow picture that points left
// when unrotated. Depth plays no part.
float edgeArrowRoll(const glm::vec3& cameraLocal) {
    return -90.0f - std::atan2(cameraLocal.x, cameraLocal.y) * engine::math::kRad2Deg;
}

// ---- start

void targetIndicator::start() {
    // The fighter component is looked up on the root object, as this script may sit deeper in the
    // hierarchy.
    player =
        engine::Ref<PlayerManager>(transform().root().gameObject().getComponent<PlayerManager>());
    mainCamera = engine::Ref<render::Camera>(render::Camera::main(device()));
    mainCanvas = engine::Ref<engine::GameObject>(device().find("Canvas"));
    const PlayerManager* fighter = player.get();
    // White stands in for the fighter's colour when the root has no PlayerManager.
    makeMarker(fighter ? materialColour(device(), fighter->skinMaterial) : glm::vec4(1.0f));
    if (gameModeRules(Statics::of(device())).edgeMarker == EdgeMarker::ArrowOnly) {
        // Only the image is switched off, not the icon object, because the arrow hangs below it
        // and must still show. This has to follow makeMarker, which fills both references.
        if (auto* picture = m_iconImage.get()) picture->setEnabled(false);
        if (auto* label = m_count.get()) label->setActive(false);
    }
}

void targetIndicator::makeMarker(const glm::vec4& colour) {
    engine::GameObject* canvas = mainCanvas.get();
    if (canvas == nullptr) {
        device().log().warn("targetIndicator on '{}': no object named Canvas for the marker",
                            gameObject().name());
        return;
    }
    // The icon must exist before the arrow and the count are attached, since attachToMarker
    // parents them to m_icon.
    makeIcon(*canvas, colour);
    m_arrow = engine::Ref<engine::GameObject>(attachToMarker(arrow));
    if (engine::Transform* head = m_arrow ? m_arrow->transform().child(0) : nullptr)
        if (auto* image = head->gameObject().getComponent<ui::Image>()) image->color = colour;
    m_count = engine::Ref<engine::GameObject>(attachToMarker(count));
    if (auto* label = m_count.get())
        m_count_text = engine::Ref<ui::Text>(label->getComponentInChildren<ui::Text>(true));
}

// The marker's picture, drawn behind the canvas's other elements and letting touches through.
void targetIndicator::makeIcon(engine::GameObject& canvas, const glm::vec4& colour) {
    engine::GameObject& icon =
        device().createObject(gameObject().name() + ": OTI icon", &canvas.transform());
    icon.transform().setAsFirstSibling();
    icon.addComponent<ui::RectTransform>().setSizeDelta(kMarkerSize);
    icon.transform().setLocalScale(m_targetIconScale);
    auto& picture = icon.addComponent<ui::Image>();
    picture.sprite = m_targetIconOnScreen;
    picture.color = colour;
    picture.raycastTarget = false;
    m_icon = engine::Ref<engine::GameObject>(&icon);
    m_iconImage = engine::Ref<ui::Image>(&picture);
}

engine::GameObject* targetIndicator::attachToMarker(const engine::TemplateRef& which) {
    engine::GameObject* icon = m_icon.get();
    // An unset template or a missing icon yields null, and the callers then leave that part of the
    // marker out.
    if (which.empty() || icon == nullptr) return nullptr;
    // The quaternion is the identity, w first. The scale of 1 set afterwards is local, so the part
    // still grows with m_targetIconScale through its parent.
    engine::GameObject* part = device().instantiate(which.name, icon->transform().position(),
                                                    glm::quat(1, 0, 0, 0), &icon->transform());
    if (part != nullptr) part->transform().setLocalScale(glm::vec3(1.0f));
    return part;
}

// ---- every frame

void targetIndicator::update() {
    render::Camera* camera = mainCamera.get();
    engine::GameObject* icon = m_icon.get();
    // Without a canvas no icon was ever made, so the script stays idle here rather than failing.
    // The camera is looked up once, in start(), and not again.
    if (camera == nullptr || icon == nullptr) return;
    // The fighter counts as one of its own group, so three minions show as 4.
    if (const PlayerManager* fighter = player.get(); fighter && m_count_text)
        m_count_text->text = std::to_string(fighter->minionCount + 1);
    placeMarker(*camera, *icon);
    if (!m_outOfScreen) {
        icon->setActive(false);
        return;
    }
    if (auto* picture = m_iconImage.get()) picture->sprite = m_targetIconOffScreen;
    if (PointTarget) pointArrow(*camera);
    // Shown last, once the place, picture and arrow are up to date, so that no stale marker
    // appears.
    icon->setActive(true);
}

void targetIndicator::placeMarker(const render::Camera& camera, engine::GameObject& icon) {
    const glm::vec3 viewport = camera.worldToViewportPoint(transform().position());
    if (ShowDebugLines)
        device().log().debug("targetIndicator '{}': viewport ({:.2f}, {:.2f}, {:.2f})",
                             gameObject().name(), viewport.x, viewport.y, viewport.z);
    const glm::vec2 screen{static_cast<float>(camera.pixelWidth()),
                           static_cast<float>(camera.pixelHeight())};
    // The screen size is read anew for each placement, so a resized window moves the border with
    // it.
    const EdgeMarkerPlace place = edgeMarkerPlace(viewport, screen, m_edgeBuffer);
    m_outOfScreen = place.offScreen;
    // A fighter on screen hides its marker this frame: the marker is placed when it shows.
    if (!m_outOfScreen) return;
    if (auto* rect = icon.getComponent<ui::RectTransform>()) rect->setPosition(place.screen);
}

void targetIndicator::pointArrow(const render::Camera& camera) {
    if (engine::GameObject* pointer = m_arrow.get()) {
        const float roll = edgeArrowRoll(camera.worldToCameraLocal(transform().position()));
        pointer->transform().setLocalRotation(engine::math::euler({0.0f, 0.0f, roll}));
    }
}

// ---- visibility and the end

void targetIndicator::onBecameVisible() {
    if (PlayerManager* fighter = player.get()) fighter->setBodySeen(true);
}

void targetIndicator::onBecameInvisible() {
    if (PlayerManager* fighter = player.get()) fighter->setBodySeen(false);
}

void targetIndicator::onDestroy() {
    // The icon is a child of the canvas, not of the fighter, so it would stay on screen after the
    // fighter is gone. It may also have gone first, hence the check.
    if (engine::GameObject* icon = m_icon.get()) icon->setActive(false);
}

void registerTargetIndicator(engine::Registry& registry) {
    // Only the fields set from data are registered; the references are filled by start() and the
    // marker's construction.
    registry.add<targetIndicator>("targetIndicator")
        .field("arrow", &targetIndicator::arrow)
        .field("count", &targetIndicator::count)
        .field("m_targetIconOnScreen", &targetIndicator::m_targetIconOnScreen)
        .field("m_targetIconOffScreen", &targetIndicator::m_targetIconOffScreen)
        .field("m_edgeBuffer", &targetIndicator::m_edgeBuffer)
        .field("m_targetIconScale", &targetIndicator::m_targetIconScale)
        .field("ShowDebugLines", &targetIndicator::ShowDebugLines)
        .field("PointTarget", &targetIndicator::PointTarget);
}
