#include <map>

#include "match/ui_text.hpp"

namespace {
struct MaterialColours {
    bool loaded = false;
    std::map<std::string, glm::vec4, std::less<>> colours;
};

void load(engine::Device& device, MaterialColours& table) {
    table.loaded = true;
    std::string error;
    auto json = device.data().json("materials", error);
    if (!json || !json->is_object()) {
        if (json) error = "materials.json: expected an object of name: [r, g, b, a]";
        device.log().warn("No material colours: {}", error);
        return;
    }
    for (const auto& [name, value] : json->items()) {
        if (!value.is_array() || value.size() != 4 || !value[0].is_number() ||
            !value[1].is_number() || !value[2].is_number() || !value[3].is_number()) {
            device.log().warn("materials.json: {}: expected [r, g, b, a]", name);
            continue;
        }
        table.colours[name] = glm::vec4(value[0].get<float>(), value[1].get<float>(),
                                        value[2].get<float>(), value[3].get<float>());
    }
}
}  // namespace

glm::vec4 materialColour(engine::Device& device, const std::string& material) {
    auto& table = device.state<MaterialColours>();
    if (!table.loaded) load(device, table);
    auto it = table.colours.find(material);
    return it == table.colours.end() ? glm::vec4(1.0f) : it->second;
}
