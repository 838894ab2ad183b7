/*
 * Turns a string and a box into placed lines ready for drawing. layoutText splits the text at
 * newlines and wrapParagraph cuts each piece to the box width; only then are origins set, because
 * vertical placement needs the final line count. The lines are views into the caller's string, so
 * that string must outlive the layout.
 */
#include "text_layout.hpp"

#include <cfloat>

namespace desktop {

namespace {

// A line wider than the box gets a negative offset and spills out: 120 in a box of 100 starts at
// -10 centred and at -20 right-aligned.
float alignedX(ui::TextAnchor anchor, float boxWidth, float lineWidth) {
    switch (anchor) {
        case ui::TextAnchor::UpperCenter:
        case ui::TextAnchor::MiddleCenter:
        case ui::TextAnchor::LowerCenter:
            return (boxWidth - lineWidth) * 0.5f;
        case ui::TextAnchor::UpperRight:
        case ui::TextAnchor::MiddleRight:
        case ui::TextAnchor::LowerRight:
            return boxWidth - lineWidth;
        default:
            return 0.0f;
    }
}

float alignedY(ui::TextAnchor anchor, float boxHeight, float textHeight) {
    switch (anchor) {
        case ui::TextAnchor::MiddleLeft:
        case ui::TextAnchor::MiddleCenter:
        case ui::TextAnchor::MiddleRight:
            return (boxHeight - textHeight) * 0.5f;
        case ui::TextAnchor::LowerLeft:
        case ui::TextAnchor::LowerCenter:
        case ui::TextAnchor::LowerRight:
            return boxHeight - textHeight;
        default:
            return 0.0f;
    }
}

float measure(const ImFont& font, float size, std::string_view text) {
    return font.CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

// Splits one paragraph (no newlines) into lines no wider than `width` where words allow.
void wrapParagraph(const ImFont& font, float size, std::string_view paragraph, float width,
                   std::vector<TextLine>& lines) {
    const float scale = size / font.FontSize;
    const char* begin = paragraph.data();
    const char* end = begin + paragraph.size();
    // An empty paragraph still yields a line, so blank lines keep their height.
    if (begin == end) {
        lines.push_back({paragraph, {}, 0.0f});
        return;
    }
    while (begin < end) {
        // A box width of zero or less turns wrapping off.
        const char* cut = width > 0.0f ? font.CalcWordWrapPositionA(scale, begin, end, width) : end;
        // A word longer than the line still takes at least one character.
        if (cut <= begin) cut = begin + 1;
        std::string_view line(begin, static_cast<std::size_t>(cut - begin));
        // Spaces at a wrap are dropped so they don't shift centred or right-aligned lines. The
        // piece that reaches the paragraph's end keeps its spaces, so the caret moves past them.
        if (cut < end)
            while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        lines.push_back({line, {}, measure(font, size, line)});
        begin = cut;
        while (begin < end && *begin == ' ') ++begin;
    }
}

}  // namespace

TextLayout layoutText(const ImFont& font, float size, std::string_view text, glm::vec2 box,
                      ui::TextAnchor alignment) {
    TextLayout layout;
    layout.lineHeight = size;
    if (size <= 0.0f) return layout;
    std::size_t start = 0;
    // With `<=`, "a\n" gives two lines and an empty text gives one, which is what makes
    // lines.back() below valid.
    while (start <= text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t stop = newline == std::string_view::npos ? text.size() : newline;
        wrapParagraph(font, size, text.substr(start, stop - start), box.x, layout.lines);
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
    const float top =
        alignedY(alignment, box.y, layout.lineHeight * static_cast<float>(layout.lines.size()));
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        TextLine& line = layout.lines[i];
        line.origin = {alignedX(alignment, box.x, line.width),
                       top + layout.lineHeight * static_cast<float>(i)};
    }
    const TextLine& last = layout.lines.back();
    layout.end = {last.origin.x + last.width, last.origin.y};
    return layout;
}

}  // namespace desktop
