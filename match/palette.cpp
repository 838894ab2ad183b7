#include "match/ui_text.hpp"

#include "render/material.hpp"

// The device's material table (the one the renderers draw with) knows every colour.
glm::vec4 materialColour(engine::Device& device, const std::string& material) {
    const render::Material* found = device.state<render::MaterialTable>().find(material);
    return found != nullptr ? found->color : glm::vec4(1.0f);
}
