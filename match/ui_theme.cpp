/*
 * Turns the theme's JSON into lookup tables and applies a named style to an element's components.
 * A bad field does not stop the parsing: a problem is noted under the field's path, a fallback
 * stands in and the rest is still read. Colours and font sizes must be in the theme before the
 * styles are read, because a style names them and is resolved to plain values on the spot. At run
 * time a Themed component asks the device's theme to apply its style as it wakes; an unknown name
 * only leads to a warning.
 */
#include "match/ui_theme.hpp"

#include <nlohmann/json.hpp>

#include "engine/data_files.hpp"
#include "engine/device.hpp"
#include "engine/field_codec.hpp"
#include "engine/game_object.hpp"
#include "ui/canvas.hpp"
#include "ui/image.hpp"
#include "ui/selectable.hpp"
#include "ui/text.hpp"

namespace {

constexpr const char* kThemeFile = "ui/theme";
constexpr int kLargestFont = 400;
constexpr float kLargestRadius = 200.0f;
constexpr const char* kRoundedSprite = "RoundedRect";

using json = nlohmann::json;

// Reads the theme's fields, collecting what is wrong under the field's path.
class ThemeReader {
  public:
    ThemeReader(UiTheme& theme, std::vector<std::string>& problems)
        : theme_(theme), problems_(problems) {}

    void complain(const std::string& path, const std::string& what) {
        problems_.push_back(path + ": expected " + what);
    }

    // All or nothing: one bad component refuses the whole colour. Values above 1 pass, so a tint
    // such as 1.1 can brighten, while 4.5 or -0.1 is refused.
    std::optional<glm::vec4> colourValue(const json& j, const std::string& path) {
        if (!j.is_array() || j.size() != 4) return complain(path, "[r, g, b, a]"), std::nullopt;
        glm::vec4 c(0.0f);
        for (int i = 0; i < 4; ++i) {
            const json& part = j[static_cast<std::size_t>(i)];
            // The type test must come first, since reading a float from a value that is not a
            // number throws.
            if (!part.is_number() || part.get<float>() < 0.0f || part.get<float>() > 4.0f)
                return complain(path, "[r, g, b, a] of numbers from 0 to 4"), std::nullopt;
            c[i] = part.get<float>();
        }
        return c;
    }

    // Both bounds are allowed: for a font size 1 and 400 pass, while 401 gives a problem and
    // nullopt, and the caller then picks the fallback.
    std::optional<float> number(const json& j, const std::string& path, float lo, float hi) {
        if (!j.is_number() || !engine::isSaneNumber(j) || j.get<float>() < lo ||
            j.get<float>() > hi) {
            complain(path, "a number from " + std::to_string(lo) + " to " + std::to_string(hi));
            return std::nullopt;
        }
        return j.get<float>();
    }

    bool flag(const json& object, const char* key, const std::string& path) {
        if (!object.contains(key)) return false;
        if (!object[key].is_boolean()) return complain(path + "." + key, "a boolean"), false;
        return object[key].get<bool>();
    }

    // A colour named in the theme's "colours".
    std::optional<glm::vec4> namedColour(const json& j, const std::string& path) {
        // Only colours already in the theme resolve here; one refused while the table was read is
        // reported again for each style field that names it.
        const std::optional<glm::vec4> c =
            j.is_string() ? theme_.colour(j.get<std::string>()) : std::nullopt;
        if (!c) complain(path, "the name of a colour of \"colours\"");
        return c;
    }

    void colours(const json& j) {
        for (const auto& [name, value] : j.items())
            if (auto c = colourValue(value, "colours." + name)) coloursOut.emplace(name, *c);
    }

    // The cast drops the fraction, so 24.9 becomes 24; the minimum of 1 keeps the result from
    // reaching 0.
    void fontSizes(const json& j) {
        for (const auto& [name, value] : j.items())
            if (auto size = number(value, "fontSizes." + name, 1.0f, kLargestFont))
                fontsOut.emplace(name, static_cast<int>(*size));
    }

    // A style that is not an object still comes back, with its defaults, so parse stores it and a
    // later apply finds the name.
    UiStyle style(const json& j, const std::string& path) {
        UiStyle s;
        if (!j.is_object()) return complain(path, "an object"), s;
        for (const auto& [key, value] : j.items()) styleField(s, key, value, path + "." + key);
        return s;
    }

    // Each key is paired with the member it fills; a missing or refused one leaves that member's
    // default tint.
    void buttonStates(const json& j, ButtonStates& out) {
        for (auto [key, field] :
             {std::pair{"hover", &out.hover}, std::pair{"pressed", &out.pressed},
              std::pair{"disabled", &out.disabled}})
            if (j.contains(key))
                if (auto c = colourValue(j[key], std::string("buttonStates.") + key)) *field = *c;
    }

    std::map<std::string, glm::vec4, std::less<>> coloursOut;
    std::map<std::string, int, std::less<>> fontsOut;

  private:
    // A refused value leaves the style's default, and an unknown key is a problem too, so a
    // misspelt field does not pass unnoticed.
    void styleField(UiStyle& s, const std::string& key, const json& value,
                    const std::string& path) {
        if (key == "fill") {
            s.fill = namedColour(value, path);
        } else if (key == "text") {
            s.text = namedColour(value, path);
        } else if (key == "outline") {
            s.outline = namedColour(value, path);
        } else if (key == "font") {
            s.fontSize =
                value.is_string() ? theme_.fontSize(value.get<std::string>()) : std::nullopt;
            if (!s.fontSize) complain(path, "the name of a size of \"fontSizes\"");
        } else if (key == "shape") {
            if (!value.is_string() || !engine::DataFiles::isSafeName(value.get<std::string>()))
                return complain(path, "a sprite name");
            s.shape = value.get<std::string>();
        } else if (key == "outlineWidth") {
            s.outlineWidth = number(value, path, 0.0f, 16.0f).value_or(0.0f);
        } else if (key == "rounded" || key == "bold" || key == "states") {
            if (!value.is_boolean()) return complain(path, "a boolean");
            (key == "rounded" ? s.rounded : key == "bold" ? s.bold : s.states) = value.get<bool>();
        } else {
            complain(
                path,
                "one of fill, rounded, shape, text, font, bold, outline, outlineWidth, states");
        }
    }

    UiTheme& theme_;
    std::vector<std::string>& problems_;
};

template <class T>
T* componentOf(engine::GameObject& element) {
    return element.getComponent<T>();
}

// Rounded is handled last and so wins over a shape named by the same style. Without it the corner
// radius the image already has is left alone.
void dressImage(const UiStyle& s, float corner, ui::Image& image) {
    if (s.fill) image.color = *s.fill;
    if (!s.shape.empty()) image.sprite = s.shape;
    if (!s.rounded) return;
    image.sprite = kRoundedSprite;
    image.cornerRadius = corner;
}

// Unset options leave the text as it is, but bold is written each time, so a style without it
// turns bold off. An outline width counts only together with an outline colour.
void dressText(const UiStyle& s, ui::Text& text) {
    if (s.text) text.color = *s.text;
    if (s.fontSize) text.fontSize = *s.fontSize;
    text.bold = s.bold;
    if (!s.outline) return;
    text.outlineColor = *s.outline;
    text.outlineWidth = s.outlineWidth;
}

void dressControl(const ButtonStates& states, ui::Selectable& control) {
    control.hoverTint = states.hover;
    control.pressedTint = states.pressed;
    control.disabledTint = states.disabled;
}

}  // namespace

UiTheme UiTheme::parse(const json& j, std::vector<std::string>& problems) {
    UiTheme theme;
    if (!j.is_object()) {
        problems.push_back("expected an object");
        return theme;
    }
    ThemeReader read(theme, problems);
    // The const subscript of nlohmann::json needs the key to exist, hence the contains test before
    // each use.
    if (j.contains("colours")) read.colours(j["colours"]);
    theme.colours_ = std::move(read.coloursOut);
    if (j.contains("fontSizes")) read.fontSizes(j["fontSizes"]);
    theme.fontSizes_ = std::move(read.fontsOut);
    if (j.contains("cornerRadius"))
        theme.cornerRadius =
            read.number(j["cornerRadius"], "cornerRadius", 0.0f, kLargestRadius).value_or(16.0f);
    if (j.contains("referenceResolution")) {
        const json& r = j["referenceResolution"];
        // Each axis falls back by itself: [1920, "x"] gives 1920 by 720 and one problem.
        if (r.is_array() && r.size() == 2)
            for (int i = 0; i < 2; ++i)
                theme.referenceResolution[i] =
                    read.number(r[static_cast<std::size_t>(i)], "referenceResolution", 1.0f, 1e5f)
                        .value_or(theme.referenceResolution[i]);
        else
            read.complain("referenceResolution", "[width, height]");
    }
    if (j.contains("buttonStates")) read.buttonStates(j["buttonStates"], theme.buttonStates);
    if (j.contains("styles"))
        for (const auto& [name, value] : j["styles"].items())
            theme.styles_.emplace(name, read.style(value, "styles." + name));
    return theme;
}

// Without the file the member defaults stand and no style exists, so apply returns false for each
// name.
UiTheme::UiTheme(engine::Device& device) {
    std::string error;
    const std::optional<json> file = device.data().json(kThemeFile, error);
    if (!file) {
        device.log().warn("No UI theme: {}", error);
        device.data().reportFault(error);
        return;
    }
    std::vector<std::string> problems;
    *this = parse(*file, problems);
    for (const std::string& problem : problems) {
        device.log().warn("ui/theme.json: {}", problem);
        device.data().reportFault("ui/theme.json: " + problem);
    }
}

// The pointer leads into the theme's own map: it lasts until the theme is assigned anew or
// destroyed.
const UiStyle* UiTheme::style(std::string_view name) const {
    const auto it = styles_.find(name);
    return it == styles_.end() ? nullptr : &it->second;
}

std::optional<glm::vec4> UiTheme::colour(std::string_view name) const {
    const auto it = colours_.find(name);
    return it == colours_.end() ? std::nullopt : std::optional(it->second);
}

std::optional<int> UiTheme::fontSize(std::string_view name) const {
    const auto it = fontSizes_.find(name);
    return it == fontSizes_.end() ? std::nullopt : std::optional(it->second);
}

// The component checks are independent, so an element with both an image and a text gets both
// parts. A canvas takes its scaling from the theme, not from the style, yet still needs a style
// name that exists.
bool UiTheme::apply(std::string_view styleName, engine::GameObject& element) const {
    const UiStyle* s = style(styleName);
    if (s == nullptr) return false;
    if (auto* image = componentOf<ui::Image>(element)) dressImage(*s, cornerRadius, *image);
    if (auto* text = componentOf<ui::Text>(element)) dressText(*s, *text);
    if (auto* control = componentOf<ui::Selectable>(element); control && s->states)
        dressControl(buttonStates, *control);
    if (auto* canvas = componentOf<ui::Canvas>(element)) {
        canvas->scaleMode = ui::ScaleMode::ScaleWithScreenSize;
        canvas->referenceResolution = referenceResolution;
    }
    return true;
}

// Works on the components present at this moment; one added later is not dressed.
void Themed::awake() {
    if (!device().state<UiTheme>().apply(style, gameObject()))
        device().log().warn("UI element '{}': the theme has no style '{}'", gameObject().name(),
                            style);
}

// The two strings are the names the data uses, so renaming either breaks screens that already use
// it.
void registerUiTheme(engine::Registry& registry) {
    registry.add<Themed>("Themed").field("style", &Themed::style);
}
