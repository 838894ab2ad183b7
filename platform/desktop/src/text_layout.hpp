#pragma once

#include <string_view>
#include <vector>

#include <imgui.h>
#include <glm/glm.hpp>

#include "ui/text.hpp"

namespace desktop {

struct TextLine {
    std::string_view text;
    glm::vec2 origin{0.0f};  // top-left of the line, y down from the rectangle's top edge
    float width = 0.0f;
};

// A text laid out in a box: lines broken at newlines and wrapped at word ends to the box's
// width, each line placed by the alignment. Coordinates run from the box's top-left corner,
// x right and y down, in the same units as `size` (the font size).
struct TextLayout {
    std::vector<TextLine> lines;
    float lineHeight = 0.0f;
    // Where a caret after the last character goes (top of the last line).
    glm::vec2 end{0.0f};
};

TextLayout layoutText(const ImFont& font, float size, std::string_view text, glm::vec2 box,
                      ui::TextAnchor alignment);

}  // namespace desktop
