#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/component.hpp"

namespace ui {

enum class ScaleMode {
    ConstantPixelSize,   // scaleFactor pixels per canvas unit
    ScaleWithScreenSize  // the reference resolution stretched to the screen
};

// A screen-space overlay: the root of a tree of UI elements drawn over the 3D view. Its own
// RectTransform covers the screen (in canvas units) and its Transform carries the screen
// offset and scale, so its elements' world matrices map to screen pixels. A root canvas
// belongs on a root object; a canvas nested inside another acts as a plain element. The UI
// layout pass fits every root canvas to the device's current screen size.
class Canvas final : public engine::Component {
  public:
    int sortOrder = 0;  // among root canvases: a higher order draws on top and is hit first
    ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;                 // ConstantPixelSize
    glm::vec2 referenceResolution{800, 600};  // ScaleWithScreenSize
    float matchWidthOrHeight = 0.0f;          // ScaleWithScreenSize: 0 width .. 1 height

    // Pixels per canvas unit on the device's current screen.
    float effectiveScale() const;
    // True when no ancestor of this canvas's object carries a Canvas.
    bool isRootCanvas() const;
    // Sizes and places a root canvas for the current screen (nothing for a nested one).
    void fitToScreen();

    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    // What the last fit was made for: while the screen, the scale and the object hierarchy
    // stay as they were, the canvas's elements stand where that fit put them.
    struct Fit {
        glm::vec2 screen{-1.0f};
        float scale = 0.0f;
        std::uint64_t hierarchy = 0;
        bool operator==(const Fit&) const = default;
    };
    Fit fitted_;
};

// Scale that maps `reference` onto `screen`, blending the width and height ratios
// logarithmically by `match` (0 width, 1 height); 1 for empty sizes.
float scaleForScreen(glm::vec2 screen, glm::vec2 reference, float match);

}  // namespace ui
