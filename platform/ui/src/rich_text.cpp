/*
 * Turns label markup into plain text plus a list of styled spans. The parser copies the characters
 * between tags into a Builder, which joins neighbouring pieces of equal style, while a TagStack
 * holds the open tags and yields the style in force. Bold, colour and noparse tags are understood;
 * anything else that looks like a tag stays in the text as written, so bad markup shows up instead
 * of failing. Colour values are hex digits or names from a fixed table, and richTextLiteral does
 * the reverse job of protecting text from being read as markup.
 */
#include "ui/rich_text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace ui {

namespace {

// One row of the colour table. The name must be in lower case, because richColour lowers what it
// looks up and then compares exactly.
struct NamedColour {
    std::string_view name;
    glm::vec4 value;
};

// The colour names labels use, with the values other engines' rich text gives them.
constexpr std::array kNamedColours{
    NamedColour{"aqua", {0.0f, 1.0f, 1.0f, 1.0f}},
    NamedColour{"black", {0.0f, 0.0f, 0.0f, 1.0f}},
    NamedColour{"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
    NamedColour{"brown", {0.647f, 0.165f, 0.165f, 1.0f}},
    NamedColour{"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},
    NamedColour{"darkblue", {0.0f, 0.0f, 0.627f, 1.0f}},
    NamedColour{"fuchsia", {1.0f, 0.0f, 1.0f, 1.0f}},
    NamedColour{"green", {0.0f, 0.502f, 0.0f, 1.0f}},
    NamedColour{"grey", {0.502f, 0.502f, 0.502f, 1.0f}},
    NamedColour{"gray", {0.502f, 0.502f, 0.502f, 1.0f}},
    NamedColour{"lightblue", {0.678f, 0.847f, 0.902f, 1.0f}},
    NamedColour{"lime", {0.0f, 1.0f, 0.0f, 1.0f}},
    NamedColour{"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
    NamedColour{"maroon", {0.502f, 0.0f, 0.0f, 1.0f}},
    NamedColour{"navy", {0.0f, 0.0f, 0.502f, 1.0f}},
    NamedColour{"olive", {0.502f, 0.502f, 0.0f, 1.0f}},
    NamedColour{"orange", {1.0f, 0.647f, 0.0f, 1.0f}},
    NamedColour{"purple", {0.502f, 0.0f, 0.502f, 1.0f}},
    NamedColour{"red", {1.0f, 0.0f, 0.0f, 1.0f}},
    NamedColour{"silver", {0.753f, 0.753f, 0.753f, 1.0f}},
    NamedColour{"teal", {0.0f, 0.502f, 0.502f, 1.0f}},
    NamedColour{"white", {1.0f, 1.0f, 1.0f, 1.0f}},
    NamedColour{"yellow", {1.0f, 1.0f, 0.0f, 1.0f}},
};

std::string lowered(std::string_view text) {
    std::string out(text);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // bytes beyond ASCII would be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Takes off one pair of matching quotes, single or double. A lone quote or a mismatched pair is
// left in place, and the colour lookup then fails on it.
std::string_view unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The digit's value from 0 to 15, or -1 for any other character; upper and lower case are both
// accepted.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// Reads two digits per channel: ff8000 gives 255, 128 and 0, stored as 1.0, about 0.502 and 0.0.
// With six digits the loop stops after blue, and alpha keeps the 1.0 it started with; eight digits
// set it too.
std::optional<glm::vec4> hexColour(std::string_view digits) {
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    glm::vec4 colour(1.0f);
    for (std::size_t channel = 0; channel * 2 < digits.size(); ++channel) {
        const int high = hexDigit(digits[channel * 2]);
        const int low = hexDigit(digits[channel * 2 + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        colour[static_cast<glm::length_t>(channel)] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return colour;
}

// The open tags, innermost last; the style of the text is what they add up to.
struct TagStack {
    // Either a bold tag, whose color is then unused, or a colour tag.
    struct Open {
        bool bold;
        glm::vec4 color;
    };
    std::vector<Open> open;

    // Rebuilt from the default style on each call, so closing a tag needs no undo step: whatever
    // the outer tags set simply shows again. A later colour overrides an earlier one, while bold
    // stays on once any open tag sets it.
    RichStyle style() const {
        RichStyle s;
        for (const Open& tag : open) {
            if (tag.bold)
                s.bold = true;
            else
                s.color = tag.color;
        }
        return s;
    }
    // Whether the innermost open tag is of this kind; only that one may be closed.
    bool innermostIs(bool bold) const { return !open.empty() && open.back().bold == bold; }
};

// Applies one tag's body (what lies between < and >); false when it is not markup.
bool applyTag(std::string_view body, TagStack& tags) {
    const std::string tag = lowered(body);
    if (tag == "b") {
        tags.open.push_back({true, {}});
        return true;
    }
    // Closing out of order is refused. In a bold tag that holds an open colour tag, a closing b is
    // not the innermost kind, so it stays in the text and both tags remain open.
    if (tag == "/b" || tag == "/color") {
        const bool bold = tag == "/b";
        if (!tags.innermostIs(bold)) return false;
        tags.open.pop_back();
        return true;
    }
    // The value is cut from the original body at the same offset, which holds because lowering
    // keeps the length. Only the exact prefix is known, so a space before the equals sign makes
    // the tag plain text.
    if (!tag.starts_with("color=")) return false;
    const auto colour = richColour(unquoted(body.substr(6)));
    if (!colour) return false;
    tags.open.push_back({false, *colour});
    return true;
}

// The '>' that ends the tag opened at `open`; none when another '<' or the end comes first.
std::size_t tagEnd(std::string_view markup, std::size_t open) {
    // Stopping at either bracket keeps a stray '<' from swallowing a later tag: in "a < b"
    // followed by a real tag, the search meets the next '<' first and the stray one is treated as
    // a character.
    const std::size_t end = markup.find_first_of("<>", open + 1);
    return end != std::string_view::npos && markup[end] == '>' ? end : std::string_view::npos;
}

constexpr std::string_view kNoParseOpen = "<noparse>";
constexpr std::string_view kNoParseClose = "</noparse>";

// The prefix must be in lower case, as only the text is lowered. The offset must not exceed the
// text's size, or the unsigned subtraction would wrap.
bool startsWithAnyCase(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() && lowered(text.substr(at, prefix.size())) == prefix;
}

// Where the </noparse> closing a <noparse> at `open` begins; none when there is no <noparse>
// at `open`, or nothing closes it (then it is a tag it does not know, kept as written).
std::optional<std::size_t> noParseEnd(std::string_view markup, std::size_t open) {
    if (!startsWithAnyCase(markup, open, kNoParseOpen)) return std::nullopt;
    // Each '<' is tried in turn, so the literal part may itself hold '<' characters, as the output
    // of richTextLiteral does.
    for (std::size_t at = markup.find('<', open + 1); at != std::string_view::npos;
         at = markup.find('<', at + 1))
        if (startsWithAnyCase(markup, at, kNoParseClose)) return at;
    return std::nullopt;
}

// Collects the plain text and its spans. The spans follow one another without gaps from offset 0,
// with end exclusive, and two neighbours never share a style.
class Builder {
  public:
    void add(std::string_view characters, const RichStyle& style) {
        // Skipping empty pieces keeps zero-length spans out when two tags stand side by side.
        if (characters.empty()) return;
        const std::size_t begin = text_.plain.size();
        text_.plain.append(characters);
        if (!text_.spans.empty() && text_.spans.back().style == style)
            text_.spans.back().end = text_.plain.size();
        else
            text_.spans.push_back({begin, text_.plain.size(), style});
    }
    // Callable only on an rvalue, since it moves the text out and leaves the builder spent.
    RichText take() && { return std::move(text_); }

  private:
    RichText text_;
};

}  // namespace

// Nothing is returned for an unknown name or malformed hex, which makes applyTag treat the whole
// tag as text.
std::optional<glm::vec4> richColour(std::string_view value) {
    if (value.starts_with('#')) return hexColour(value.substr(1));
    const std::string name = lowered(value);
    for (const NamedColour& named : kNamedColours)
        if (named.name == name) return named.value;
    return std::nullopt;
}

std::string richTextLiteral(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Only '<' can start markup, so it is the one character that needs wrapping; each gets its
        // own noparse pair. Even a noparse tag inside the input comes out as plain characters.
        if (c == '<')
            out.append(kNoParseOpen).append("<").append(kNoParseClose);
        else
            out += c;
    }
    return out;
}

// Everything before position at has been handled, and each turn of the loop moves it forward by at
// least one character, so the loop ends for any input.
RichText parseRichText(std::string_view markup) {
    Builder out;
    TagStack tags;
    std::size_t at = 0;
    for (std::size_t open = markup.find('<'); open != std::string_view::npos;
         open = markup.find('<', at)) {
        // Text ahead of the tag is added before the tag is applied, so it keeps the style that was
        // in force until then.
        out.add(markup.substr(at, open - at), tags.style());
        // Checked before ordinary tags because nothing inside the literal part may be read as
        // markup. The part takes the surrounding style.
        if (const auto literalEnd = noParseEnd(markup, open)) {
            const std::size_t from = open + kNoParseOpen.size();
            out.add(markup.substr(from, *literalEnd - from), tags.style());
            at = *literalEnd + kNoParseClose.size();
            continue;
        }
        const std::size_t close = tagEnd(markup, open);
        // When no '>' was found this takes the rest of the markup, but the test below then stops
        // before it looks at the tag.
        const std::string_view tag = markup.substr(open, close + 1 - open);
        if (close == std::string_view::npos || !applyTag(tag.substr(1, tag.size() - 2), tags)) {
            // Not markup: the '<' is a character, and what follows is read afresh.
            out.add("<", tags.style());
            at = open + 1;
            continue;
        }
        at = close + 1;
    }
    // The tail after the last tag. Tags still open at the end need no closing; they style the text
    // up to here.
    out.add(markup.substr(at), tags.style());
    return std::move(out).take();
}

}  // namespace ui
