#include <gtest/gtest.h>

#include "ui/rich_text.hpp"

namespace ui {
namespace {

// Each stretch written as [text|style], style "" plain, "b" bold, "#rrggbb" a colour, "b#…".
std::string describe(const RichText& rich) {
    std::string out;
    for (const RichSpan& span : rich.spans) {
        std::string style = span.style.bold ? "b" : "";
        if (span.style.color) {
            const glm::vec4 c = *span.style.color;
            char hex[8];
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", static_cast<int>(c.x * 255.0f + 0.5f),
                          static_cast<int>(c.y * 255.0f + 0.5f),
                          static_cast<int>(c.z * 255.0f + 0.5f));
            style += hex;
        }
        out += "[" + rich.plain.substr(span.begin, span.end - span.begin) + "|" + style + "]";
    }
    return out;
}

TEST(RichText, TakesOutTheMarkupItKnowsAndKeepsEverythingElse) {
    struct Case {
        const char* markup;
        const char* stretches;
    };
    const Case cases[] = {
        {"plain", "[plain|]"},
        {"", ""},
        // The launcher's own lines.
        {"\n<Color=Red>OnJoinRandomFailed</Color>: Next -> Create a new Room",
         "[\n|][OnJoinRandomFailed|#ff0000][: Next -> Create a new Room|]"},
        {"<Color=Red><b>Missing</b></Color> skin", "[Missing|b#ff0000][ skin|]"},
        {"<color=\"#00FF0080\">a</color>b", "[a|#00ff00][b|]"},
        {"<b>bold <color=blue>blue</color></b>", "[bold |b][blue|b#0000ff]"},
        // Not markup: unknown tags, unreadable colours, a '<' with no '>', closing tags that
        // close nothing or not the innermost open one, all stay as written.
        {"a < b <b>c</b>", "[a < b |][c|b]"},
        {"<i>x</i>", "[<i>x</i>|]"},
        {"<color=nosuch>x</color>", "[<color=nosuch>x</color>|]"},
        {"<color=#12345>x", "[<color=#12345>x|]"},
        {"x</b>", "[x</b>|]"},
        {"<b><color=red>x</b></color>", "[x</b>|b#ff0000]"},
        {"ends <", "[ends <|]"},
        {"<b>never closed", "[never closed|b]"},
        {"<noparse><b>x</b></noparse> <b>y</b>", "[<b>x</b> |][y|b]"},
        {"<NoParse>open", "[<NoParse>open|]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(parseRichText(c.markup)), c.stretches) << c.markup;
}

// A name with markup in it shows as typed inside a marked-up line.
TEST(RichText, ALiteralShowsAsWritten) {
    for (const char* name :
         {"<b>Ann</b>", "</noparse><color=red>x", "a<b", "<<noparse>", "plain"}) {
        const RichText rich = parseRichText("<color=green>" + richTextLiteral(name) + "</color>!");
        EXPECT_EQ(rich.plain, std::string(name) + "!") << name;
        EXPECT_EQ(rich.spans.front().style.color, richColour("green")) << name;
    }
}

TEST(RichText, ReadsColoursByNameAndHex) {
    EXPECT_EQ(richColour("GREEN"), glm::vec4(0.0f, 0.502f, 0.0f, 1.0f));
    EXPECT_EQ(richColour("#ff000080")->w, 128.0f / 255.0f);
    EXPECT_EQ(richColour("#FFFFFF"), glm::vec4(1.0f));
    for (const char* bad : {"", "#", "#ff00", "#gg0000", "ff0000", "rose"})
        EXPECT_FALSE(richColour(bad).has_value()) << bad;
}

}  // namespace
}  // namespace ui
