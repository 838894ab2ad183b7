/*
 * Places an element from its anchors, pivot, size delta and anchored position within the parent's
 * rectangle, and maps points between screen and local space. applyLayout writes the resulting
 * position to the Transform and remembers it in written_. Code may also move the Transform
 * directly, so adoptTransformMoves compares the two and folds such a move back into the anchored
 * position before that is read or replaced. Sizes are worked out up the parent chain on demand.
 */
#include "ui/rect_transform.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/game_object.hpp"
#include "engine/transform.hpp"
#include "exact_component.hpp"

namespace ui {
namespace {

glm::mat4 placement(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    // Applied right to left: scale, turn, then move. Another order would scale or turn the offset
    // as well.
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) *
           glm::scale(glm::mat4(1.0f), scale);
}

glm::mat4 parentToScreen(const engine::Transform& transform) {
    const engine::Transform* parent = transform.parent();
    if (!parent) return glm::mat4(1.0f);
    if (const auto* rect = exactComponent<RectTransform>(parent->gameObject()))
        return rect->localToScreen();
    // A parent without a RectTransform contributes its world matrix, so world space serves as
    // screen space from there up.
    return parent->localToWorldMatrix();
}

// A screen point in the plane `toScreen` maps from; nullopt when that plane is squashed flat
// (a zero scale anywhere up the chain leaves nothing to hit). Elements turn about z only, so
// the screen plane's part of the mapping is a 2 x 2 matrix and an offset, cheaper to invert
// than the whole 4 x 4 on every hit test.
std::optional<glm::vec2> inverseMap(const glm::mat4& toScreen, glm::vec2 screen) {
    const float a = toScreen[0][0], b = toScreen[1][0];
    const float c = toScreen[0][1], d = toScreen[1][1];
    const float det = a * d - b * c;
    // Negated so that a NaN determinant also counts as flat.
    if (!(std::abs(det) > 1e-12f)) return std::nullopt;
    const glm::vec2 p = screen - glm::vec2(toScreen[3][0], toScreen[3][1]);
    // With scale 2 and offset (100, 50), screen (300, 250) gives p = (200, 200) and local (100,
    // 100).
    return glm::vec2(d * p.x - b * p.y, a * p.y - c * p.x) / det;
}

}  // namespace

glm::vec2 RectTransform::anchoredPosition() const {
    adoptTransformMoves();
    return anchoredPosition_;
}

void RectTransform::setAnchorMin(glm::vec2 anchor) {
    // Direct moves are adopted first, while the old anchors still give the reference point they
    // have to be measured from.
    adoptTransformMoves();
    anchorMin_ = anchor;
    applyLayoutToSubtree();
}

void RectTransform::setAnchorMax(glm::vec2 anchor) {
    adoptTransformMoves();
    anchorMax_ = anchor;
    applyLayoutToSubtree();
}

void RectTransform::setPivot(glm::vec2 pivot) {
    adoptTransformMoves();
    pivot_ = pivot;
    applyLayoutToSubtree();
}

void RectTransform::setAnchoredPosition(glm::vec2 position) {
    adoptTransformMoves();
    anchoredPosition_ = position;
    // Children are placed against the rectangle's size and pivot, not its position, so the subtree
    // needs no new layout here.
    applyLayout();
}

void RectTransform::setSizeDelta(glm::vec2 sizeDelta) {
    adoptTransformMoves();
    sizeDelta_ = sizeDelta;
    applyLayoutToSubtree();
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    const int a = static_cast<int>(axis);
    const RectTransform* parent = parentRect();
    const float parentSize = parent ? parent->size()[a] : 0.0f;
    glm::vec2 delta = sizeDelta_;
    // Solves size() for the delta: a 500 wide element anchored from 0.25 to 0.75 of an 800 wide
    // parent gets 500 - 400 = 100.
    delta[a] = size - parentSize * (anchorMax_[a] - anchorMin_[a]);
    setSizeDelta(delta);
}

glm::vec2 RectTransform::size() const {
    const RectTransform* parent = parentRect();
    const glm::vec2 parentSize = parent ? parent->size() : glm::vec2(0.0f);
    // The anchors' share of the parent plus the delta: anchors 0 and 1 in an 800 wide parent with
    // delta -20 give 780. Without a parent rectangle the delta is the size.
    return parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::rect() const {
    const glm::vec2 s = size();
    // The pivot is the local origin: a width of 100 with pivot 0.25 spans -25 to 75.
    return Rect{-pivot_ * s, s};
}

glm::vec2 RectTransform::localPosition() const {
    adoptTransformMoves();
    return anchorReference() + anchoredPosition_;
}

void RectTransform::setLocalPosition(glm::vec2 local) {
    adoptTransformMoves();
    anchoredPosition_ = local - anchorReference();
    applyLayout();
}

glm::vec2 RectTransform::position() const {
    return glm::vec2(localToScreen() * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

void RectTransform::setPosition(glm::vec2 screen) {
    const glm::mat4 toParent = glm::inverse(parentToScreen(transform()));
    // The local position is measured in the parent's space, so the point is taken back through the
    // parent's mapping only, not this element's own.
    setLocalPosition(glm::vec2(toParent * glm::vec4(screen, 0.0f, 1.0f)));
}

glm::mat4 RectTransform::localToScreen() const {
    return localToScreen(parentToScreen(transform()));
}

glm::mat4 RectTransform::localToScreen(const glm::mat4& parentToScreen) const {
    const engine::Transform& t = transform();
    // x and y come from the anchors, so the mapping is right even before the first applyLayout;
    // only depth is read from the Transform.
    const glm::vec3 local(localPosition(), t.localPosition().z);
    return parentToScreen * placement(local, t.localRotation(), t.localScale());
}

std::optional<glm::vec2> RectTransform::screenToLocal(glm::vec2 screen) const {
    return inverseMap(localToScreen(), screen);
}

bool RectTransform::containsScreenPoint(glm::vec2 screen) const {
    return containsScreenPoint(screen, localToScreen());
}

bool RectTransform::containsScreenPoint(glm::vec2 screen, const glm::mat4& toScreen) const {
    const auto local = inverseMap(toScreen, screen);
    return local && rect().contains(*local);
}

Rect RectTransform::screenRect() const {
    const glm::mat4 toScreen = localToScreen();
    const Rect r = rect();
    const std::array<glm::vec2, 4> corners{r.min, glm::vec2(r.max().x, r.min.y), r.max(),
                                           glm::vec2(r.min.x, r.max().y)};
    // An inverted infinite box, so the first corner sets both bounds. All four corners are needed
    // because rotation can make a different one the extreme.
    glm::vec2 low(std::numeric_limits<float>::infinity());
    glm::vec2 high = -low;
    for (const glm::vec2& c : corners) {
        const glm::vec2 s(toScreen * glm::vec4(c, 0.0f, 1.0f));
        low = glm::min(low, s);
        high = glm::max(high, s);
    }
    return Rect{low, high - low};
}

RectTransform* RectTransform::parentRect() const {
    const engine::Transform* parent = transform().parent();
    return parent ? exactComponent<RectTransform>(parent->gameObject()) : nullptr;
}

void RectTransform::applyLayout() {
    // Without this, a move made directly on the Transform would be overwritten below.
    adoptTransformMoves();
    engine::Transform& t = transform();
    const glm::vec2 local = anchorReference() + anchoredPosition_;
    t.setLocalPosition(glm::vec3(local, t.localPosition().z));
    // Kept so that a later difference from the Transform can be recognised as a move made
    // elsewhere.
    written_ = local;
    synced_ = true;
}

void RectTransform::coverScreen(glm::vec2 size, glm::vec2 center) {
    adoptTransformMoves();
    anchorMin_ = anchorMax_ = glm::vec2(0.0f);
    pivot_ = glm::vec2(0.5f);
    sizeDelta_ = size;
    anchoredPosition_ = center;
    applyLayoutToSubtree();
}

bool RectTransform::covers(glm::vec2 size, glm::vec2 center) const {
    adoptTransformMoves();
    // Before the first applyLayout the Transform does not yet show these values, so the answer is
    // false even when they match.
    return synced_ && anchorMin_ == glm::vec2(0.0f) && anchorMax_ == glm::vec2(0.0f) &&
           pivot_ == glm::vec2(0.5f) && sizeDelta_ == size && anchoredPosition_ == center;
}

void RectTransform::awake() {
    applyLayout();
}

glm::vec2 RectTransform::anchorReference() const {
    const RectTransform* parent = parentRect();
    if (!parent) return glm::vec2(0.0f);
    const Rect area = parent->rect();
    // The point between the anchors picked by the pivot, in the parent's local space. For an 800
    // wide parent with pivot 0.5, anchors 0.25 and 0.75 and own pivot 0 give -400 + 800 * 0.25 =
    // -200.
    return area.min + area.size * glm::mix(anchorMin_, anchorMax_, pivot_);
}

void RectTransform::adoptTransformMoves() const {
    // Until the first layout written_ holds nothing to compare with, and the Transform's initial
    // position must not replace the anchored one.
    if (!synced_) return;
    const glm::vec2 current(transform().localPosition());
    if (current == written_) return;
    // With the reference at 400, a Transform moved from 390 to 420 changes the anchored position
    // from -10 to 20.
    anchoredPosition_ = current - anchorReference();
    written_ = current;
}

// Children placed against this element's rectangle move with its size, anchors and pivot.
void RectTransform::applyLayoutToSubtree() {
    applyLayout();
    // The descent stops at a child without a RectTransform: elements below it find no parent
    // rectangle and do not depend on this one.
    for (engine::Transform* child : transform().children())
        if (auto* rect = exactComponent<RectTransform>(child->gameObject()))
            rect->applyLayoutToSubtree();
}

RectTransform& ensureRectTransform(engine::Component& component) {
    // An existing rectangle is reused, so repeated calls do not add a second.
    if (auto* rect = exactComponent<RectTransform>(component.gameObject())) return *rect;
    return component.gameObject().addComponent<RectTransform>();
}

}  // namespace ui
