/*
 * Turns the UI's graphics into ImGui vertices. draw walks them in draw order, works out each one's
 * final colour, builds a Frame from its rectangle and screen matrix, and hands both to drawImage
 * or drawText. Geometry is worked out in the element's own y-up units, and Frame::map carries it
 * to ImGui's y-down display units. Text is the exception: its glyphs are first added in the box's
 * y-down layout units and their vertices are moved afterwards.
 */
#include "ui_renderer.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/game_object.hpp"
#include "text_layout.hpp"
#include "ui/graphic.hpp"
#include "ui/image.hpp"
#include "ui/input_field.hpp"
#include "ui/rect_transform.hpp"
#include "ui/rich_text.hpp"
#include "ui/selectable.hpp"
#include "ui/text.hpp"
#include "ui/ui_system.hpp"

namespace desktop {

namespace {

constexpr float kTwoPi = 6.28318530718f;
// Corners of sliced sprites: this many canvas units on screen, this much of the texture.
constexpr float kSliceBorder = 16.0f;
// Has to match the corner radius drawn into the RoundedRect texture, also 0.25, so that a corner
// piece holds the whole curve and the stretched pieces only straight edges.
constexpr float kSliceUv = 0.25f;
// Outlines are drawn as copies of the text around it, this many round the circle.
constexpr int kOutlineCopies = 12;
// Culling bounds for text added in element space: the real clip is the screen's scissor.
constexpr float kUnclipped = 1e5f;

ImU32 packColour(const glm::vec4& c) {
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(std::clamp(c.x, 0.0f, 1.0f), std::clamp(c.y, 0.0f, 1.0f),
               std::clamp(c.z, 0.0f, 1.0f), std::clamp(c.w, 0.0f, 1.0f)));
}

// Climbs from the hit graphic through its parents, so pointing at a button's label counts as
// pointing at the button. No hit gives false.
bool isOnOrBelow(const engine::GameObject& object, const ui::Graphic* hit) {
    for (const engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &object) return true;
    return false;
}

// A control's tint on the graphic that shares its object.
glm::vec4 controlTint(const ui::Graphic& graphic, const ui::UiSystem& system, glm::vec4 colour,
                      std::optional<glm::vec2> hover) {
    const auto* control = graphic.gameObject().getComponent<ui::Selectable>();
    if (!control) return colour;
    if (!control->isInteractable()) return colour * control->disabledTint;
    const ui::PointerState& pointers = system.pointers();
    const auto over = [&](glm::vec2 at) {
        return isOnOrBelow(graphic.gameObject(), system.hitTest(at));
    };
    if (pointers.held(0) && over(pointers.position(0))) return colour * control->pressedTint;
    if (!pointers.held(0) && hover && over(*hover)) return colour * control->hoverTint;
    return colour;
}

// A marked-up stretch keeps the label's fading: its own alpha times the label's.
ImU32 spanColour(const ui::RichStyle& style, ImU32 labelColour) {
    if (!style.color) return labelColour;
    glm::vec4 c = *style.color;
    // For example, a span alpha of 0.5 in a label faded to 0.5 gives 0.25. Red, green and blue
    // come from the span alone.
    c.w *= ImGui::ColorConvertU32ToFloat4(labelColour).w;
    return packColour(c);
}

struct LabelFonts {
    const ImFont* regular;
    const ImFont* bold;  // the regular face when there is no bold cut
};

// Draws one laid-out line of a marked-up label stretch by stretch, each in its span's face
// and colour; an outline copy (`ring`) draws every stretch in that one colour.
void addStyledLine(ImDrawList& out, const LabelFonts& fonts, float size, const TextLine& line,
                   const ui::RichText& rich, ImVec2 origin, ImU32 colour, bool ring) {
    const auto first = static_cast<std::size_t>(line.text.data() - rich.plain.data());
    const std::size_t last = first + line.text.size();
    float x = origin.x;
    for (const ui::RichSpan& span : rich.spans) {
        const std::size_t begin = std::max(span.begin, first);
        const std::size_t end = std::min(span.end, last);
        if (begin >= end) continue;
        const ImFont* font = span.style.bold ? fonts.bold : fonts.regular;
        const char* from = rich.plain.data() + begin;
        const char* to = rich.plain.data() + end;
        out.AddText(font, size, ImVec2(x, origin.y), ring ? colour : spanColour(span.style, colour),
                    from, to);
        x += font->CalcTextSizeA(size, FLT_MAX, 0.0f, from, to).x;
    }
}

}  // namespace

// Relies on ascending sizes: with faces of 16, 24 and 48, a request for 30 gets 48, and one for 60
// also gets 48, the largest. The result is null only when the chosen list is empty.
const ImFont* UiFonts::forPixelSize(float pixels, bool bold) const {
    const std::vector<ImFont*>& faces = bold && !boldBySize.empty() ? boldBySize : bySize;
    for (const ImFont* font : faces)
        if (font->FontSize >= pixels) return font;
    return faces.empty() ? nullptr : faces.back();
}

std::string_view spriteTexture(std::string_view sprite) {
    if (sprite.empty()) return "White";
    if (sprite == "UISprite" || sprite == "Background" || sprite == "InputFieldBackground")
        return "RoundedRect";
    if (sprite == "Knob") return "Circle";
    // Returns the caller's own view, so the result lives no longer than the string passed in.
    return sprite;
}

bool isSlicedSprite(std::string_view texture) {
    return texture == "RoundedRect";
}

// Carries one element's local coordinates to the draw list; `rect` is in those same local units.
struct UiRenderer::Frame {
    glm::mat4 toScreen;
    float screenHeight;
    float pointsPerPixel;
    ui::Rect rect;

    ImVec2 map(glm::vec2 local) const {
        const glm::vec4 p = toScreen * glm::vec4(local, 0.0f, 1.0f);
        // Flips y before scaling: with a screen height of 1080 and 0.5 points per pixel, a pixel y
        // of 1000 becomes 40.
        return {p.x * pointsPerPixel, (screenHeight - p.y) * pointsPerPixel};
    }
    // The length of the matrix's first column is the horizontal scale in pixels per local unit,
    // and rotation doesn't change it.
    float scale() const { return glm::length(glm::vec2(toScreen[0])); }
    glm::vec2 uvOf(glm::vec2 local) const {
        // The lower bound avoids dividing by zero on a flat rectangle.
        const glm::vec2 size = glm::max(rect.size, glm::vec2(1e-6f));
        return (local - rect.min) / size;
    }
};

namespace {

// The corners go round the outline and the texture corners follow the same order, with v = 0 at
// the low y edge, matching textures stored bottom row first. `frame` is a template parameter
// because Frame is private to UiRenderer and can't be named here.
void addQuad(ImDrawList& out, ImTextureID texture, const auto& frame, glm::vec2 lo, glm::vec2 hi,
             glm::vec2 uvLo, glm::vec2 uvHi, ImU32 colour) {
    out.AddImageQuad(texture, frame.map(lo), frame.map({hi.x, lo.y}), frame.map(hi),
                     frame.map({lo.x, hi.y}), ImVec2(uvLo.x, uvLo.y), ImVec2(uvHi.x, uvLo.y),
                     ImVec2(uvHi.x, uvHi.y), ImVec2(uvLo.x, uvHi.y), colour);
}

// Nine pieces: corners at a fixed size, edges and middle stretched.
void addSliced(ImDrawList& out, ImTextureID texture, const auto& frame, float corner,
               ImU32 colour) {
    const ui::Rect& r = frame.rect;
    // A positive `corner` replaces the default. The border is capped at half the rectangle so that
    // opposite corners meet instead of crossing: a 20 by 100 box with the default 16 gets 10.
    const float border =
        std::min({corner > 0.0f ? corner : kSliceBorder, r.size.x * 0.5f, r.size.y * 0.5f});
    const float xs[4] = {r.min.x, r.min.x + border, r.max().x - border, r.max().x};
    const float ys[4] = {r.min.y, r.min.y + border, r.max().y - border, r.max().y};
    const float uvs[4] = {0.0f, kSliceUv, 1.0f - kSliceUv, 1.0f};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Skips pieces without area, such as the middle column when the border was capped at
            // half the width.
            if (xs[x + 1] <= xs[x] || ys[y + 1] <= ys[y]) continue;
            addQuad(out, texture, frame, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {uvs[x], uvs[y]},
                    {uvs[x + 1], uvs[y + 1]}, colour);
        }
    }
}

// The part `fill` of the rectangle swept clockwise from the bottom, as a fan from the centre.
void addRadial(ImDrawList& out, ImTextureID texture, const auto& frame, float fill, ImU32 colour) {
    const ui::Rect& r = frame.rect;
    const glm::vec2 centre = r.center();
    const glm::vec2 half = r.size * 0.5f;
    // Uses 64 steps for a full turn and 16 for a quarter, but at least four.
    const int steps = std::max(4, static_cast<int>(std::ceil(64.0f * fill)));
    out.PushTextureID(texture);
    // Reserves exactly what is written below: the centre plus steps + 1 rim points, and three
    // indices per triangle. A change to either loop must change these counts too.
    out.PrimReserve(steps * 3, steps + 2);
    // Read after PrimReserve, which can start a new vertex offset and reset the current index.
    const auto base = static_cast<ImDrawIdx>(out._VtxCurrentIdx);
    const auto vertex = [&](glm::vec2 local) {
        const glm::vec2 uv = frame.uvOf(local);
        out.PrimWriteVtx(frame.map(local), ImVec2(uv.x, uv.y), colour);
    };
    vertex(centre);
    for (int i = 0; i <= steps; ++i) {
        // Starts straight down and decreases, which is clockwise with y up: a fill of 0.25 ends
        // pointing left.
        const float angle = -kTwoPi * 0.25f - kTwoPi * fill * static_cast<float>(i) / steps;
        const glm::vec2 d(std::cos(angle), std::sin(angle));
        // Out from the centre to the rectangle's edge along d.
        const float reach = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f,
                                     std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f);
        vertex(centre + d * reach);
    }
    for (int i = 0; i < steps; ++i) {
        out.PrimWriteIdx(base);
        out.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
        out.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 2));
    }
    out.PopTextureID();
}

}  // namespace

ImTextureID UiRenderer::sprite(std::string_view name) {
    return sprites_(name);
}

int UiRenderer::draw(const ui::UiSystem& system, ImDrawList& out, float screenHeight,
                     float pointsPerPixel, double seconds, std::optional<glm::vec2> hover) {
    seconds_ = seconds;
    hover_ = hover;
    const ui::InputField* focused = system.focusedInputField();
    const ui::Text* caretText = focused ? focused->textComponent.get() : nullptr;
    // On for the first half of each second and off for the second half.
    const bool caretOn = std::fmod(seconds_, 1.0) < 0.5;
    int drawn = 0;
    for (const ui::Graphic* graphic : system.graphicsInDrawOrder()) {
        const ui::RectTransform* rect = graphic->rectTransform();
        if (!rect) continue;
        glm::vec4 colour = graphic->color;
        // effectiveAlpha replaces the colour's own alpha before the tint is applied, so a tint can
        // still fade the graphic out and have it skipped below.
        colour.w = graphic->effectiveAlpha();
        colour = controlTint(*graphic, system, colour, hover_);
        if (colour.w <= 0.0f) continue;
        const Frame frame{rect->localToScreen(), screenHeight, pointsPerPixel, rect->rect()};
        if (const auto* image = dynamic_cast<const ui::Image*>(graphic)) {
            drawImage(*image, frame, packColour(colour), out);
        } else if (const auto* text = dynamic_cast<const ui::Text*>(graphic)) {
            drawText(*text, frame, packColour(colour), text == caretText && caretOn, out);
        } else {
            continue;
        }
        // Counts graphics passed to a draw method, even if it added nothing, as with a Filled
        // image at zero.
        ++drawn;
    }
    return drawn;
}

void UiRenderer::drawImage(const ui::Image& image, const Frame& frame, ImU32 colour,
                           ImDrawList& out) {
    const std::string_view name = spriteTexture(image.sprite);
    const ImTextureID texture = sprite(name);
    const ui::Rect& r = frame.rect;
    const float fill = image.fillAmount();
    // A partial fill crops the texture along with the rectangle instead of squeezing it: at 0.25,
    // a 200 wide image draws 50 units with u from 0 to 0.25. A full one falls through to the
    // ordinary drawing below.
    if (image.type == ui::ImageType::Filled && fill < 1.0f) {
        if (fill <= 0.0f) return;
        switch (image.fillMethod) {
            case ui::FillMethod::Horizontal:
                addQuad(out, texture, frame, r.min, {r.min.x + r.size.x * fill, r.max().y}, {0, 0},
                        {fill, 1}, colour);
                return;
            case ui::FillMethod::Vertical:
                addQuad(out, texture, frame, r.min, {r.max().x, r.min.y + r.size.y * fill}, {0, 0},
                        {1, fill}, colour);
                return;
            case ui::FillMethod::Radial360:
                addRadial(out, texture, frame, fill, colour);
                return;
        }
    }
    if (isSlicedSprite(name)) {
        addSliced(out, texture, frame, image.cornerRadius, colour);
    } else {
        addQuad(out, texture, frame, r.min, r.max(), {0, 0}, {1, 1}, colour);
    }
}

void UiRenderer::drawText(const ui::Text& text, const Frame& frame, ImU32 colour, bool caret,
                          ImDrawList& out) {
    // At least 1, so layoutText never takes its early return without lines.
    const float size = static_cast<float>(std::max(text.fontSize, 1));
    // The face is chosen by size on screen, while layout stays in local units: size 20 at a scale
    // of 1.5 asks for a face of 30 pixels.
    const ImFont* font = fonts_.forPixelSize(size * frame.scale(), text.bold);
    if (!font) return;
    const ui::Rect& r = frame.rect;
    const ui::RichText rich = text.richText ? ui::parseRichText(text.text) : ui::RichText{};
    // `shown` and the layout's lines may point into rich.plain, so `rich` has to stay alive and
    // unchanged until the text is drawn.
    const std::string_view shown = text.richText ? std::string_view(rich.plain) : text.text;
    const TextLayout layout = layoutText(*font, size, shown, r.size, text.alignment);
    const ImFont* boldFont = fonts_.forPixelSize(size * frame.scale(), true);
    const LabelFonts faces{font, boldFont ? boldFont : font};
    // Glyphs are laid out in the box's own y-down units, then carried to the screen.
    const auto toScreen = [&](ImVec2 p) { return frame.map({r.min.x + p.x, r.max().y - p.y}); };
    // AddText drops glyphs outside the current clip rectangle, and at this point they still sit at
    // layout coordinates, not at their place on screen. The wide bounds replace the current ones
    // instead of intersecting them, so no glyph is lost.
    out.PushClipRect(ImVec2(-kUnclipped, -kUnclipped), ImVec2(kUnclipped, kUnclipped), false);
    // Marks where this text's vertices begin. It is an index because the buffer may be reallocated
    // as it grows.
    const int first = out.VtxBuffer.Size;
    const auto addLines = [&](glm::vec2 offset, ImU32 lineColour, bool ring) {
        for (const TextLine& line : layout.lines) {
            if (line.text.empty()) continue;
            const ImVec2 at(line.origin.x + offset.x, line.origin.y + offset.y);
            if (text.richText) {
                addStyledLine(out, faces, size, line, rich, at, lineColour, ring);
                continue;
            }
            out.AddText(font, size, at, lineColour, line.text.data(),
                        line.text.data() + line.text.size());
        }
    };
    // The copies go in before the text itself so that it covers them. Offsets are in layout units
    // and scale with the canvas, and the outline's alpha is multiplied by the label's so that both
    // fade together.
    if (text.outlineWidth > 0.0f) {
        glm::vec4 ring = text.outlineColor;
        ring.w *= ImGui::ColorConvertU32ToFloat4(colour).w;
        for (int k = 0; k < kOutlineCopies; ++k) {
            const float angle = kTwoPi * static_cast<float>(k) / kOutlineCopies;
            addLines(text.outlineWidth * glm::vec2(std::cos(angle), std::sin(angle)),
                     packColour(ring), true);
        }
    }
    addLines(glm::vec2(0.0f), colour, false);
    // Moves only the vertices added since `first`; earlier ones are already in display units. This
    // must run once, after all the lines are added.
    for (int i = first; i < out.VtxBuffer.Size; ++i)
        out.VtxBuffer[i].pos = toScreen(out.VtxBuffer[i].pos);
    out.PopClipRect();
    if (caret) {
        // About 1.5 screen pixels wide, but at least 0.5 local units: a scale of 2 gives 0.75, and
        // a scale of 4 would give 0.375 and is raised to 0.5.
        const float width = std::max(1.5f / std::max(frame.scale(), 1e-3f), 0.5f);
        const glm::vec2 top(r.min.x + layout.end.x + 1.0f, r.max().y - layout.end.y);
        // Added after the vertex loop because addQuad already maps its corners; placed before it,
        // the caret would be transformed twice.
        addQuad(out, sprite("White"), frame, {top.x, top.y - layout.lineHeight},
                {top.x + width, top.y}, {0, 0}, {1, 1}, colour);
    }
}

}  // namespace desktop
