// The game's visual language: the theme file, its refusals, and what a style sets.
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/device.hpp"
#include "match/ui_theme.hpp"
#include "ui/button.hpp"
#include "ui/image.hpp"
#include "ui/text.hpp"

namespace {

// Points into the source tree, so the tests read the data files themselves and not a copy.
const std::filesystem::path kData = std::filesystem::path(BRAWL_SOURCE_DIR) / "data";

// A missing file reads as empty input, on which the parser throws just as it does on malformed
// text. Either way the test fails.
nlohmann::json readJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// Gathers the style names of an object and, by recursion, of its children. The default values let
// an object without components or children pass as one with empty lists, and the set keeps a name
// used twice only once.
void collectStyles(const nlohmann::json& o, std::set<std::string>& out) {
    for (const auto& c : o.value("components", nlohmann::json::array()))
        if (c.value("type", "") == "Themed") out.insert(c.value("style", ""));
    for (const auto& child : o.value("children", nlohmann::json::array()))
        collectStyles(child, out);
}

// Every style a screen names is one the shipped theme defines, and the theme reads clean.
TEST(UiTheme, TheShippedThemeReadsCleanAndHasEveryStyleTheScreensName) {
    std::vector<std::string> problems;
    const UiTheme theme = UiTheme::parse(readJson(kData / "ui/theme.json"), problems);
    // The message is built only when the check fails, so front() is not reached on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    std::set<std::string> named;
    for (const char* folder : {"scenes", "templates"})
        for (const auto& entry : std::filesystem::directory_iterator(kData / folder)) {
            const nlohmann::json file = readJson(entry.path());
            // A file with an "objects" list holds many roots. Any other file is taken as one root
            // object and wrapped in a list of one, so that both kinds go through the same loop.
            for (const auto& o :
                 file.contains("objects") ? file["objects"] : nlohmann::json::array({file}))
                collectStyles(o, named);
        }
    // Without this, a search that found no style at all would let the loop below pass without
    // checking anything.
    EXPECT_FALSE(named.empty());
    for (const std::string& style : named) EXPECT_NE(theme.style(style), nullptr) << style;
    EXPECT_EQ(theme.referenceResolution, glm::vec2(1280.0f, 720.0f));
}

// Each text holds one fault, and parse reports it in the list under the path of the field, such as
// styles.panel.fill. The colour with a string in it has the right length, so it gets a longer
// message than the one with three numbers.
TEST(UiTheme, AFaultyEntryIsRefusedNamingItsField) {
    struct Case {
        const char* json;
        const char* problem;
    };
    const Case cases[] = {
        {R"([1, 2])", "expected an object"},
        {R"({"colours": {"ink": [1, 0, 0]}})", "colours.ink: expected [r, g, b, a]"},
        {R"({"colours": {"ink": [1, 0, "x", 1]}})", "colours.ink: expected [r, g, b, a] of"},
        {R"({"fontSizes": {"big": 1e9}})", "fontSizes.big: expected a number from"},
        {R"({"cornerRadius": -3})", "cornerRadius: expected a number from"},
        {R"({"referenceResolution": [1280]})", "referenceResolution: expected [width, height]"},
        {R"({"styles": {"panel": {"fill": "nowhere"}}})",
         "styles.panel.fill: expected the name of a colour"},
        {R"({"styles": {"panel": {"font": "huge"}}})",
         "styles.panel.font: expected the name of a size"},
        {R"({"styles": {"panel": {"rounded": 1}}})", "styles.panel.rounded: expected a boolean"},
        {R"({"styles": {"panel": {"glitter": true}}})", "styles.panel.glitter: expected one of"},
        {R"({"styles": {"panel": 3}})", "styles.panel: expected an object"},
        {R"({"styles": {"panel": {"shape": "../x"}}})", "styles.panel.shape: expected a sprite"},
        {R"({"buttonStates": {"hover": [1, 1]}})", "buttonStates.hover: expected [r, g, b, a]"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        (void)UiTheme::parse(nlohmann::json::parse(c.json), problems);
        // Fatal, because the next line indexes the list. Exactly one also means that a fault must
        // not set off further reports.
        ASSERT_EQ(problems.size(), 1u) << c.json;
        // rfind with position 0 only looks at the start, so this asks whether the problem begins
        // with the expected text. The rest of the message is free to change.
        EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
    }
}

// The theme is parsed from text and applied to two objects. The styles refer to colours and sizes
// by name, so "accent" has to arrive as (1, 0.5, 0, 1) and "big" as 48.
TEST(UiTheme, AStyleDressesTheImageTextAndControlOfItsElement) {
    std::vector<std::string> problems;
    const UiTheme theme = UiTheme::parse(nlohmann::json::parse(R"({
        "cornerRadius": 12,
        "colours": {"ink": [0.1, 0.1, 0.1, 1], "accent": [1, 0.5, 0, 1]},
        "fontSizes": {"big": 48},
        "buttonStates": {"hover": [1.2, 1.2, 1.2, 1], "disabled": [0.5, 0.5, 0.5, 0.4]},
        "styles": {"button": {"fill": "accent", "rounded": true, "states": true},
                   "label": {"text": "ink", "font": "big", "bold": true, "outline": "accent",
                             "outlineWidth": 3}}})"),
                                         problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    engine::Device device;
    engine::GameObject& button = device.createObject("Button");
    // The references are kept, because apply changes the components in place and the checks read
    // them afterwards.
    auto& image = button.addComponent<ui::Image>();
    auto& control = button.addComponent<ui::Button>();
    engine::GameObject& label = device.createObject("Label");
    auto& text = label.addComponent<ui::Text>();

    EXPECT_TRUE(theme.apply("button", button));
    EXPECT_EQ(image.color, glm::vec4(1, 0.5f, 0, 1));
    EXPECT_EQ(image.sprite, "RoundedRect");
    EXPECT_EQ(image.cornerRadius, 12.0f);
    // The tints come from the theme's shared buttonStates, which this style takes over with
    // "states": true.
    EXPECT_EQ(control.hoverTint, glm::vec4(1.2f, 1.2f, 1.2f, 1));
    EXPECT_EQ(control.disabledTint, glm::vec4(0.5f, 0.5f, 0.5f, 0.4f));
    EXPECT_EQ(control.pressedTint, ButtonStates{}.pressed);  // not in the file: the default

    EXPECT_TRUE(theme.apply("label", label));
    EXPECT_EQ(text.color, glm::vec4(0.1f, 0.1f, 0.1f, 1));
    EXPECT_EQ(text.fontSize, 48);
    EXPECT_TRUE(text.bold);
    EXPECT_EQ(text.outlineWidth, 3.0f);
    EXPECT_EQ(text.outlineColor, glm::vec4(1, 0.5f, 0, 1));

    // A name the theme lacks is answered with false.
    EXPECT_FALSE(theme.apply("nothing", label));
}

}  // namespace
