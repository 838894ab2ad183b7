#pragma once

#include <string>

#include "ui/graphic.hpp"

namespace ui {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A text label: UTF-8 text laid out by the renderer inside the element's rectangle.
class Text : public Graphic {
  public:
    Text() { color = glm::vec4(0.196f, 0.196f, 0.196f, 1.0f); }

    std::string text;
    int fontSize = 14;  // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    // A ring of this width (canvas units) in outlineColor around the glyphs; 0 for none.
    float outlineWidth = 0.0f;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    // Reads <b> and <color=…> markup in `text` (see parseRichText). Off unless the label's data
    // asks for it, so that what players type (names) shows as typed.
    bool richText = false;
};

}  // namespace ui
