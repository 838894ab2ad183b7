/*
 * Describes the UI component types to the engine's registry and adds the UiSystem to a device.
 * Each type is given a name and a list of field names tied to pointers to its members, so data can
 * be written into a component by name. Fields shared by the graphics, and those shared by the
 * controls, come from two helper templates that extend a builder and hand it on for the type's own
 * fields. installUi runs the registration first and then adds the system, once per device.
 */
#include "ui/registration.hpp"

#include "engine/device.hpp"
#include "engine/registry.hpp"
#include "ui/button.hpp"
#include "ui/canvas.hpp"
#include "ui/canvas_group.hpp"
#include "ui/image.hpp"
#include "ui/input_field.hpp"
#include "ui/rect_transform.hpp"
#include "ui/slider.hpp"
#include "ui/text.hpp"
#include "ui/toggle.hpp"
#include "ui/tween.hpp"
#include "ui/ui_system.hpp"
#include "ui_codecs.hpp"

namespace ui {
namespace {

// Returns the builder so the caller can go on chaining the type's own fields.
template <class T>
engine::Registry::Builder<T>& graphicFields(engine::Registry::Builder<T>& type) {
    // The template keyword is needed because the builder's type depends on T. The field type is
    // spelled out rather than deduced: the address of an inherited member has the type of a
    // pointer into the base class that declares it, not into T.
    return type.template field<glm::vec4>("color", &T::color)
        .template field<bool>("raycastTarget", &T::raycastTarget);
}

// Used by Button, Toggle, Slider and InputField, so a field added here appears on all four.
template <class T>
engine::Registry::Builder<T>& selectableFields(engine::Registry::Builder<T>& type) {
    return type.template field<bool>("interactable", &T::interactable)
        .template field<glm::vec4>("hoverTint", &T::hoverTint)
        .template field<glm::vec4>("pressedTint", &T::pressedTint)
        .template field<glm::vec4>("disabledTint", &T::disabledTint);
}

}  // namespace

void registerUi(engine::Registry& registry) {
    // The pointers go to the members themselves, not to setters, so nothing a setter does happens
    // when a field is written through them.
    registry.add<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::anchorMin_)
        .field("anchorMax", &RectTransform::anchorMax_)
        .field("pivot", &RectTransform::pivot_)
        .field("anchoredPosition", &RectTransform::anchoredPosition_)
        .field("sizeDelta", &RectTransform::sizeDelta_);
    registry.add<Canvas>("Canvas")
        .field("sortOrder", &Canvas::sortOrder)
        .field("scaleMode", &Canvas::scaleMode)
        .field("scaleFactor", &Canvas::scaleFactor)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    registry.add<CanvasGroup>("CanvasGroup")
        .field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);

    // The builder is kept in a variable because graphicFields takes it by non-const reference,
    // which a temporary cannot bind to.
    auto image = registry.add<Image>("Image");
    graphicFields(image)
        .field("sprite", &Image::sprite)
        .field("imageType", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillAmount", &Image::fillAmount_)
        .field("cornerRadius", &Image::cornerRadius);
    auto text = registry.add<Text>("Text");
    graphicFields(text)
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("bold", &Text::bold)
        .field("outlineWidth", &Text::outlineWidth)
        .field("outlineColor", &Text::outlineColor)
        .field("richText", &Text::richText);

    // Only the keys are registered; the elapsed time is running state that onEnable sets back to
    // zero.
    registry.add<Tween>("Tween")
        .field("scaleKeys", &Tween::scaleKeys)
        .field("alphaKeys", &Tween::alphaKeys);

    auto button = registry.add<Button>("Button");
    selectableFields(button).field("onClick", &Button::onClick);
    auto toggle = registry.add<Toggle>("Toggle");
    selectableFields(toggle)
        .field("isOn", &Toggle::isOn_)
        .field("graphic", &Toggle::graphic)
        .field("onValueChanged", &Toggle::onValueChanged);
    // These values arrive without the range check of the setters, in whatever order they are
    // written; Slider::awake clamps the value once they are in place.
    auto slider = registry.add<Slider>("Slider");
    selectableFields(slider)
        .field("minValue", &Slider::minValue_)
        .field("maxValue", &Slider::maxValue_)
        .field("value", &Slider::value_)
        .field("wholeNumbers", &Slider::wholeNumbers_)
        .field("direction", &Slider::direction_)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("onValueChanged", &Slider::onValueChanged);
    auto input = registry.add<InputField>("InputField");
    selectableFields(input)
        .field("text", &InputField::text_)
        .field("characterLimit", &InputField::characterLimit)
        .field("textComponent", &InputField::textComponent)
        .field("onValueChanged", &InputField::onValueChanged)
        .field("onEndEdit", &InputField::onEndEdit);
}

void installUi(engine::Device& device) {
    // A second call changes nothing: it leaves before the types would be registered again and a
    // second system added.
    if (device.findSystem<UiSystem>()) {
        device.log().warn("The UI is already installed on device '{}'", device.name());
        return;
    }
    registerUi(device.registry());
    device.addSystem<UiSystem>(device);
}

}  // namespace ui
