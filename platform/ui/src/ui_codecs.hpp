/*
 * Supplies the field codecs that read UI enumerations and control events from JSON. Each
 * enumeration has a table of names, and one shared codec does the checking and reading for all of
 * them by searching that table. An event is read as a vector of bindings, whose elements go
 * through the binding codec. A codec comes in two steps: check returns an empty string or a
 * description of what was expected, and apply writes the field.
 */
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/field_codec.hpp"
#include "ui/canvas.hpp"
#include "ui/image.hpp"
#include "ui/slider.hpp"
#include "ui/text.hpp"
#include "ui/ui_event.hpp"

// How UI settings are written in scene data: enumerations by name ("fillMethod":
// "Horizontal"), control events as arrays of bindings.
namespace ui::detail {

// One row of a name table. The name is a view, so it has to refer to text that outlives the table,
// such as the string literals used here.
template <class E>
struct NamedValue {
    std::string_view name;
    E value;
};

// Declared but not defined, so using the codec for an enumeration without a table fails to
// compile. A new enumeration needs a specialisation with a values array here and a FieldCodec line
// below.
template <class E>
struct EnumNames;

template <>
struct EnumNames<ScaleMode> {
    // The names are what scene data contains, so renaming one breaks the scenes that use it, while
    // adding one does not.
    static constexpr std::array values{
        NamedValue<ScaleMode>{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
        NamedValue<ScaleMode>{"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}};
};

template <>
struct EnumNames<ImageType> {
    static constexpr std::array values{NamedValue<ImageType>{"Simple", ImageType::Simple},
                                       NamedValue<ImageType>{"Filled", ImageType::Filled}};
};

template <>
struct EnumNames<FillMethod> {
    static constexpr std::array values{NamedValue<FillMethod>{"Horizontal", FillMethod::Horizontal},
                                       NamedValue<FillMethod>{"Vertical", FillMethod::Vertical},
                                       NamedValue<FillMethod>{"Radial360", FillMethod::Radial360}};
};

template <>
struct EnumNames<SliderDirection> {
    static constexpr std::array values{
        NamedValue<SliderDirection>{"LeftToRight", SliderDirection::LeftToRight},
        NamedValue<SliderDirection>{"RightToLeft", SliderDirection::RightToLeft},
        NamedValue<SliderDirection>{"BottomToTop", SliderDirection::BottomToTop},
        NamedValue<SliderDirection>{"TopToBottom", SliderDirection::TopToBottom}};
};

template <>
struct EnumNames<TextAnchor> {
    static constexpr std::array values{
        NamedValue<TextAnchor>{"UpperLeft", TextAnchor::UpperLeft},
        NamedValue<TextAnchor>{"UpperCenter", TextAnchor::UpperCenter},
        NamedValue<TextAnchor>{"UpperRight", TextAnchor::UpperRight},
        NamedValue<TextAnchor>{"MiddleLeft", TextAnchor::MiddleLeft},
        NamedValue<TextAnchor>{"MiddleCenter", TextAnchor::MiddleCenter},
        NamedValue<TextAnchor>{"MiddleRight", TextAnchor::MiddleRight},
        NamedValue<TextAnchor>{"LowerLeft", TextAnchor::LowerLeft},
        NamedValue<TextAnchor>{"LowerCenter", TextAnchor::LowerCenter},
        NamedValue<TextAnchor>{"LowerRight", TextAnchor::LowerRight}};
};

// Compares exactly, including case, so "horizontal" does not find "Horizontal". The pointer
// returned leads into a static table and stays valid; it is null for an unknown name and for JSON
// that is not a string.
template <class E>
const E* findByName(const nlohmann::json& j) {
    if (!j.is_string()) return nullptr;
    const auto& name = j.get_ref<const std::string&>();
    for (const auto& entry : EnumNames<E>::values)
        if (entry.name == name) return &entry.value;
    return nullptr;
}

template <class E>
struct NamedEnumCodec {
    static std::string check(const nlohmann::json& j, const engine::LoadContext&) {
        if (findByName<E>(j)) return {};
        // The list is built from the table, so the message keeps up with it: for ImageType it
        // reads "one of Simple, Filled".
        std::string names;
        for (const auto& entry : EnumNames<E>::values)
            names += (names.empty() ? "" : ", ") + std::string(entry.name);
        return "one of " + names;
    }
    static void apply(E& field, const nlohmann::json& j, const engine::LoadContext&) {
        // An unknown name leaves the field at the value it had.
        if (const E* value = findByName<E>(j)) field = *value;
    }
};

std::string checkBinding(const nlohmann::json& j, const engine::LoadContext& ctx);
void applyBinding(Binding& binding, const nlohmann::json& j, const engine::LoadContext& ctx);

}  // namespace ui::detail

namespace engine {

// The enumeration codecs inherit both static functions and add nothing. A specialisation must be
// declared before the first use that would instantiate the general template for that type, so code
// that needs these codecs includes this header first.
template <>
struct FieldCodec<ui::ScaleMode> : ui::detail::NamedEnumCodec<ui::ScaleMode> {};
template <>
struct FieldCodec<ui::ImageType> : ui::detail::NamedEnumCodec<ui::ImageType> {};
template <>
struct FieldCodec<ui::FillMethod> : ui::detail::NamedEnumCodec<ui::FillMethod> {};
template <>
struct FieldCodec<ui::SliderDirection> : ui::detail::NamedEnumCodec<ui::SliderDirection> {};
template <>
struct FieldCodec<ui::TextAnchor> : ui::detail::NamedEnumCodec<ui::TextAnchor> {};

// Stands ahead of the event codec because that one uses the codec for a vector of bindings, which
// may need this specialisation as soon as it is instantiated.
template <>
struct FieldCodec<ui::Binding> {
    static std::string check(const nlohmann::json& j, const LoadContext& ctx) {
        return ui::detail::checkBinding(j, ctx);
    }
    static void apply(ui::Binding& binding, const nlohmann::json& j, const LoadContext& ctx) {
        ui::detail::applyBinding(binding, j, ctx);
    }
};

// Covers events of every signature: the argument types matter when the event is invoked, not in
// how its bindings are written.
template <class... Args>
struct FieldCodec<ui::UiEvent<Args...>> {
    static std::string check(const nlohmann::json& j, const LoadContext& ctx) {
        return FieldCodec<std::vector<ui::Binding>>::check(j, ctx);
    }
    static void apply(ui::UiEvent<Args...>& event, const nlohmann::json& j,
                      const LoadContext& ctx) {
        FieldCodec<std::vector<ui::Binding>>::apply(event.bindings, j, ctx);
    }
};

}  // namespace engine
