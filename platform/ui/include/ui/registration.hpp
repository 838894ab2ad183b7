#pragma once

namespace engine {
class Device;
class Registry;
}  // namespace engine

namespace ui {

// Registers the UI component types and their scene-data fields: RectTransform, Canvas,
// CanvasGroup, Image, Text, Button, Toggle, Slider, InputField. Control events are written as
// arrays of bindings, e.g. "onClick": [{"target": "GameManager", "method": "LeaveRoom"}].
// Fields carry the member names, except Image's type, written "imageType" because "type"
// names the component in an entry. Enumerations are written by name ("fillMethod":
// "Radial360"), colours as [r, g, b, a] in 0..1.
void registerUi(engine::Registry& registry);

// Registers the types and adds the UI system to the device. Call once at device set-up,
// before any scene with a canvas is loaded.
void installUi(engine::Device& device);

}  // namespace ui
