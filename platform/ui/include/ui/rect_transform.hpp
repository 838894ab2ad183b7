#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/component.hpp"

namespace engine {
class Registry;
}

namespace ui {

enum class Axis { Horizontal = 0, Vertical = 1 };

// An axis-aligned rectangle: lower-left corner and size.
struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + 0.5f * size; }
    // Edges included; false for a rectangle of negative size.
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

// Placement of a UI element inside its parent's rectangle. Anchors are fractions of the
// parent's rectangle ((0,0) lower left, (1,1) upper right); the element's size is the span
// between its anchors plus sizeDelta; anchoredPosition places the pivot (a fraction of the
// element's own rectangle) relative to the anchors. Screen units are pixels with the origin at
// the lower left and y up; inside a canvas, lengths are canvas units.
//
// The object's Transform is kept in step: its local position is the pivot's place in the
// parent's space, so its world matrix maps the element's local units to screen pixels (the
// root canvas carries the screen offset and scale). A move made directly on the Transform
// (or a re-parenting that keeps the world position) is adopted as a new anchoredPosition; the
// object's "position" in scene data is replaced by the anchored placement when it wakes.
// Rotations are honoured about z only.
class RectTransform final : public engine::Component {
  public:
    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 anchoredPosition() const;
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    void setAnchorMin(glm::vec2 anchor);
    void setAnchorMax(glm::vec2 anchor);
    void setPivot(glm::vec2 pivot);
    void setAnchoredPosition(glm::vec2 position);
    void setSizeDelta(glm::vec2 sizeDelta);
    // Gives the element `size` along `axis` whatever its parent's size, keeping the anchors.
    void setSizeWithCurrentAnchors(Axis axis, float size);

    // The element's size in its own units (follows the parent's size between split anchors).
    glm::vec2 size() const;
    // The element's rectangle in its own space, where the pivot is the origin.
    Rect rect() const;
    // The pivot's place in the parent's space, and moving it there.
    glm::vec2 localPosition() const;
    void setLocalPosition(glm::vec2 local);
    // The pivot in screen pixels, and moving it there.
    glm::vec2 position() const;
    void setPosition(glm::vec2 screen);

    // Maps the element's own units to screen pixels (from the current values of the whole
    // parent chain, not from the last layout).
    glm::mat4 localToScreen() const;
    // The same from the parent's mapping, for passes that walk the tree from the top down.
    glm::mat4 localToScreen(const glm::mat4& parentToScreen) const;
    // A screen point in the element's own space; nullopt when the element is squashed flat.
    std::optional<glm::vec2> screenToLocal(glm::vec2 screen) const;
    bool containsScreenPoint(glm::vec2 screen) const;
    // The same under a mapping computed already (localToScreen).
    bool containsScreenPoint(glm::vec2 screen, const glm::mat4& toScreen) const;
    // Bounding box of the element's corners in screen pixels.
    Rect screenRect() const;

    // The RectTransform of the parent object, if it has one.
    RectTransform* parentRect() const;
    // Writes the anchored placement into the Transform; the UI layout pass calls it for every
    // element, parents first, so that size changes of a parent reach its children's Transforms.
    void applyLayout();

    void awake() override;

  private:
    friend void registerUi(engine::Registry& registry);
    friend class Canvas;
    // A root canvas's rectangle: `size` canvas units centred on `center`, no anchors.
    void coverScreen(glm::vec2 size, glm::vec2 center);
    // Whether the rectangle is already the one coverScreen(size, center) makes.
    bool covers(glm::vec2 size, glm::vec2 center) const;
    glm::vec2 anchorReference() const;
    void adoptTransformMoves() const;
    void applyLayoutToSubtree();

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    mutable glm::vec2 anchoredPosition_{0.0f};
    glm::vec2 sizeDelta_{100.0f};
    // The local position last written to the Transform, to notice moves made on it directly.
    mutable glm::vec2 written_{0.0f};
    bool synced_ = false;
};

// The RectTransform on the component's object, added when it has none.
RectTransform& ensureRectTransform(engine::Component& component);

}  // namespace ui
