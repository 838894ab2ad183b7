#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace ui {

// How a stretch of a label is drawn: its colour (none: the label's own) and whether bold.
struct RichStyle {
    std::optional<glm::vec4> color;
    bool bold = false;
    bool operator==(const RichStyle&) const = default;
};

// Bytes [begin, end) of the plain text, drawn in one style.
struct RichSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    RichStyle style;
};

// A label's text with its markup taken out: the characters to lay out, and the styles of
// their stretches in order, covering the whole text.
struct RichText {
    std::string plain;
    std::vector<RichSpan> spans;
};

// Reads the markup labels carry: `<b>…</b>` and `<color=VALUE>…</color>`, where VALUE is a
// colour name (red, green, blue, yellow, …) or #RRGGBB / #RRGGBBAA, quoted or not; tags are
// case-insensitive and nest; what lies between <noparse> and </noparse> is shown as written.
// A tag it does not know, a colour it cannot read, or a closing
// tag that does not close the innermost open one stays in the text as written, so a label
// never loses characters to the markup.
RichText parseRichText(std::string_view markup);

// `text` as markup that shows it exactly as written (a player's name in a marked-up line):
// every '<' in it becomes a <noparse> stretch, so no tag can form.
std::string richTextLiteral(std::string_view text);

// A colour by name (case-insensitive) or #RRGGBB / #RRGGBBAA; none when unreadable.
std::optional<glm::vec4> richColour(std::string_view value);

}  // namespace ui
