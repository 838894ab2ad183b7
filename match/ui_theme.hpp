#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/component.hpp"
#include "engine/registry.hpp"

namespace engine {
class Device;
class GameObject;
}  // namespace engine

// One look a UI element can wear: what it sets on the element's image, text and control.
struct UiStyle {
    std::optional<glm::vec4> fill;  // the image's colour
    bool rounded = false;           // the image becomes a rounded shape of the theme's corners
    std::string shape;              // or this sprite (a built-in shape such as "Circle")
    std::optional<glm::vec4> text;  // the text's colour
    std::optional<int> fontSize;    // canvas units at the reference resolution
    bool bold = false;
    std::optional<glm::vec4> outline;  // the text's outline colour
    float outlineWidth = 0.0f;
    bool states = false;  // a control takes the theme's hover, pressed and disabled tints
};

// How a control's graphic is tinted in each state (multiplied into its colour).
struct ButtonStates {
    glm::vec4 hover{1.1f, 1.1f, 1.1f, 1.0f};
    glm::vec4 pressed{0.8f, 0.8f, 0.8f, 1.0f};
    glm::vec4 disabled{0.7f, 0.7f, 0.7f, 0.5f};
};

// The game's visual language, read once per device from data/ui/theme.json: named colours,
// the corner radius, named font sizes, the button states and the styles built from them.
// Screens are laid out for the reference resolution and their canvases scale from it. A
// broken file is reported among the data's faults and the built-in look stands in.
class UiTheme {
  public:
    explicit UiTheme(engine::Device& device);
    UiTheme() = default;

    // Reads a theme; each problem names its field ("styles.panel.fill: ...").
    static UiTheme parse(const nlohmann::json& json, std::vector<std::string>& problems);

    glm::vec2 referenceResolution{1280.0f, 720.0f};
    float cornerRadius = 16.0f;
    ButtonStates buttonStates;

    const UiStyle* style(std::string_view name) const;
    std::optional<glm::vec4> colour(std::string_view name) const;
    std::optional<int> fontSize(std::string_view name) const;

    // Dresses the element in the style; false when the theme has no such style.
    bool apply(std::string_view styleName, engine::GameObject& element) const;

  private:
    std::map<std::string, glm::vec4, std::less<>> colours_;
    std::map<std::string, int, std::less<>> fontSizes_;
    std::map<std::string, UiStyle, std::less<>> styles_;
};

// Dresses its element in a style of the theme when it first wakes. Screens name the style in
// their data ("style": "panel") and keep their layout; the theme decides the look.
class Themed : public engine::Component {
  public:
    std::string style;  // data
    void awake() override;
};

void registerUiTheme(engine::Registry& registry);
