#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>
#include <glm/glm.hpp>

namespace ui {
class Graphic;
class Image;
class Text;
class UiSystem;
}  // namespace ui

namespace desktop {

// The fonts the canvas draws with: one face (and its bold cut) rasterised at a few sizes, the
// nearest size at or above a text's pixel size chosen for it.
struct UiFonts {
    std::vector<ImFont*> bySize;      // ascending FontSize
    std::vector<ImFont*> boldBySize;  // the same sizes; empty when the bold cut is missing
    const ImFont* forPixelSize(float pixels, bool bold = false) const;
};

// Draws a device's canvas UI into an ImGui draw list, back to front as the UI system orders
// it: images (plain, nine-sliced rounded shapes, filled horizontally, vertically or radially)
// and texts (wrapped and aligned in their rectangles, with a blinking caret in the focused
// input field), each through its element's screen matrix so scaled and rotated canvases draw
// right. A control's own graphic takes its hover, pressed or disabled tint; a text may be bold
// and outlined, and a label that reads markup draws its <b> and <color=…> stretches so.
class UiRenderer {
  public:
    // The texture of a built-in texture name (see spriteTexture).
    using SpriteLookup = std::function<ImTextureID(std::string_view texture)>;

    UiRenderer(SpriteLookup sprites, const UiFonts& fonts)
        : sprites_(std::move(sprites)), fonts_(fonts) {}

    // `screenHeight` in pixels flips the UI's y-up screen into ImGui's y-down one;
    // `pointsPerPixel` carries pixels into ImGui's display units (1 unless the window is
    // high-DPI). `hover` is the mouse's screen pixel while no button is held (none on touch).
    // Returns how many graphics were drawn.
    int draw(const ui::UiSystem& system, ImDrawList& out, float screenHeight, float pointsPerPixel,
             double seconds, std::optional<glm::vec2> hover = std::nullopt);

  private:
    struct Frame;
    void drawImage(const ui::Image& image, const Frame& frame, ImU32 colour, ImDrawList& out);
    void drawText(const ui::Text& text, const Frame& frame, ImU32 colour, bool caret,
                  ImDrawList& out);
    ImTextureID sprite(std::string_view name);

    SpriteLookup sprites_;
    const UiFonts& fonts_;
    double seconds_ = 0.0;
    std::optional<glm::vec2> hover_;
};

// The texture that draws a sprite name: the built-in shapes by their own names, the usual
// engine sprite names mapped onto them ("UISprite", "Background", "InputFieldBackground" ->
// "RoundedRect", "Knob" -> "Circle"), an empty name as plain white.
std::string_view spriteTexture(std::string_view sprite);
// Sprites drawn nine-sliced (their corners keep their size when stretched).
bool isSlicedSprite(std::string_view texture);

}  // namespace desktop
