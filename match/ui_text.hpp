#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/data_files.hpp"
#include "engine/device.hpp"

// The few UI writes the match makes, in one place: each does nothing when the object is
// missing or has no such control.
void setLabel(engine::GameObject* object, const std::string& text);
std::string labelOf(engine::GameObject* object);
// Horizontal size of a rectangle, keeping its anchors.
void setWidth(engine::GameObject* object, float width);
// Lays a list's children out from its top edge down, in child order, each below the one
// before by its own height (children without a rectangle are left where they are).
void stackDownwards(engine::GameObject& list);
// A slider's value drops by `amount`, never below `floor`.
void decaySlider(engine::GameObject& object, float amount, float floor);

// The colour of a named material (data/materials.json); white when unknown.
glm::vec4 materialColour(engine::Device& device, const std::string& material);
