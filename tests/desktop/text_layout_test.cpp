/*
 * Tests how text is broken into lines and placed in a box, using Dear ImGui's built-in font
 * without a window or renderer. Expected positions are worked out from widths measured with the
 * same font, so the tests hold no glyph sizes of their own. They also cover empty text, words
 * wider than the box and broken UTF-8.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include "text_layout.hpp"

namespace desktop {
namespace {

// The built-in font needs no file; sizes scale it like any other face.
class TextLayoutTest : public ::testing::Test {
  protected:
    TextLayoutTest() : context(ImGui::CreateContext()) {
        ImGui::SetCurrentContext(context);
        font = ImGui::GetIO().Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // The pixels are not used; asking for them makes ImGui build the font atlas, and before
        // that the font has no glyphs to measure.
        ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    }
    // The context owns the font atlas, so font is no longer valid after this.
    ~TextLayoutTest() override { ImGui::DestroyContext(context); }

    // The huge maximum width and a wrap width of 0 measure the text as one unbroken line.
    float width(std::string_view text, float size = 13.0f) const {
        return font->CalcTextSizeA(size, 1e9f, 0.0f, text.data(), text.data() + text.size()).x;
    }

    ImGuiContext* context;
    ImFont* font = nullptr;
};

TEST_F(TextLayoutTest, AlignsOneLineInItsBox) {
    struct Case {
        ui::TextAnchor anchor;
        float x;  // fraction of the free width left of the text
        float y;  // fraction of the free height above it
    };
    const Case cases[] = {
        {ui::TextAnchor::UpperLeft, 0, 0},          {ui::TextAnchor::UpperCenter, 0.5f, 0},
        {ui::TextAnchor::UpperRight, 1, 0},         {ui::TextAnchor::MiddleLeft, 0, 0.5f},
        {ui::TextAnchor::MiddleCenter, 0.5f, 0.5f}, {ui::TextAnchor::LowerRight, 1, 1},
    };
    const glm::vec2 box(300, 100);
    const float w = width("Play");
    for (const Case& c : cases) {
        const TextLayout layout = layoutText(*font, 13.0f, "Play", box, c.anchor);
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_NEAR(layout.lines[0].origin.x, (box.x - w) * c.x, 1e-3f);
        // For example, one 13-high line in the 100-high box leaves 87 free: the middle anchor puts
        // it at 43.5 and the lower one at 87.
        EXPECT_NEAR(layout.lines[0].origin.y, (box.y - 13.0f) * c.y, 1e-3f);
    }
}

TEST_F(TextLayoutTest, BreaksAtNewlinesAndWrapsAtWords) {
    // The box is only one pixel wider than "alpha beta", so "gamma" has to wrap.
    const float wordWidth = width("alpha beta");
    const TextLayout layout =
        layoutText(*font, 13.0f, "alpha beta gamma\nshort", glm::vec2(wordWidth + 1.0f, 100),
                   ui::TextAnchor::UpperLeft);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines[0].text, "alpha beta");
    EXPECT_EQ(layout.lines[1].text, "gamma");
    EXPECT_EQ(layout.lines[2].text, "short");
    // Two lines of height 13 lie above the third.
    EXPECT_FLOAT_EQ(layout.lines[2].origin.y, 26.0f);
    EXPECT_NEAR(layout.end.x, width("short"), 1e-3f);
}

TEST_F(TextLayoutTest, EmptyTextStillGivesTheCaretAPlace) {
    const TextLayout layout =
        layoutText(*font, 20.0f, "", glm::vec2(100, 40), ui::TextAnchor::MiddleLeft);
    ASSERT_EQ(layout.lines.size(), 1u);
    // The one empty line is 20 high in a box of 40, so it starts at (40 - 20) / 2 = 10.
    EXPECT_EQ(layout.end, glm::vec2(0.0f, 10.0f));
}

TEST_F(TextLayoutTest, AWordWiderThanTheBoxIsCutRatherThanLost) {
    const TextLayout layout =
        layoutText(*font, 13.0f, "abcdefghij", glm::vec2(20, 100), ui::TextAnchor::UpperLeft);
    // Joining the pieces without separators must give back the word, with no letter lost or
    // repeated.
    std::string joined;
    for (const TextLine& line : layout.lines) joined += line.text;
    EXPECT_EQ(joined, "abcdefghij");
    EXPECT_GT(layout.lines.size(), 1u);
}

TEST_F(TextLayoutTest, InvalidUtf8IsLaidOutWithoutReadingPastTheEnd) {
    const std::string bad = "ok \xE2\x82";  // a cut-off three-byte sequence
    const TextLayout layout =
        layoutText(*font, 13.0f, bad, glm::vec2(200, 40), ui::TextAnchor::UpperLeft);
    ASSERT_EQ(layout.lines.size(), 1u);
    // Sizes are in bytes: 3 for "ok " and 2 for the incomplete sequence, which stays in the line.
    EXPECT_EQ(layout.lines[0].text.size(), bad.size());
}

}  // namespace
}  // namespace desktop
