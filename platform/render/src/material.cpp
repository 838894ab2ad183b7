/*
 * Parses material definitions from JSON and keeps them in a table addressed by small integer ids.
 * The MaterialTable constructor loads the "materials" data and passes each entry that parsed to
 * set, while problems are logged and reported without stopping the rest. Drawing code turns a name
 * into an id once with idOf, then reads the colour and texture by id. Id 0 is the fallback for
 * materials and textures alike, so slot 0 of both lists must exist before any lookup.
 */
#include "render/material.hpp"

#include <cmath>
#include <limits>

#include "engine/data_files.hpp"
#include "engine/device.hpp"
#include "engine/field_codec.hpp"

namespace render {

namespace {

// Caps both the material and the texture list at 65535 entries, so the largest id handed out is
// 65534.
constexpr std::size_t kMaxIds = std::numeric_limits<std::uint16_t>::max();

// On failure out may already hold the leading numbers, so callers read into a local buffer and
// copy only after success.
bool readFloats(const nlohmann::json& json, std::size_t count, float* out) {
    if (!json.is_array() || json.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!engine::isSaneNumber(json[i])) return false;
        out[i] = json[i].get<float>();
    }
    return true;
}

bool readColour(const nlohmann::json& json, glm::vec4& colour) {
    float values[4];
    if (!readFloats(json, 4, values)) return false;
    colour = glm::clamp(glm::vec4(values[0], values[1], values[2], values[3]), 0.0f, 1.0f);
    return true;
}

// The object form; "" when fine, else what is wrong.
std::string readMaterialObject(const nlohmann::json& json, Material& material) {
    // Fields that are absent keep the Material defaults. The first problem ends the loop and
    // leaves the material partly filled, so the caller must discard it.
    for (const auto& [key, value] : json.items()) {
        if (key == "color") {
            if (!readColour(value, material.color)) return "color: expected [r, g, b, a]";
        } else if (key == "texture") {
            if (!value.is_string()) return "texture: expected a name";
            material.texture = value.get<std::string>();
        } else if (key == "textureScale") {
            float scale[2];
            if (!readFloats(value, 2, scale)) return "textureScale: expected [u, v]";
            material.textureScale = {scale[0], scale[1]};
        } else if (key == "transparent") {
            if (!value.is_boolean()) return "transparent: expected true or false";
            material.transparent = value.get<bool>();
        } else {
            return "unknown field '" + key + "'";
        }
    }
    return "";
}

}  // namespace

// An array is shorthand for a material with only a colour. A bad entry adds one message to
// problems and is left out, and the others still load.
std::unordered_map<std::string, Material> parseMaterials(const nlohmann::json& json,
                                                         std::vector<std::string>& problems) {
    std::unordered_map<std::string, Material> materials;
    if (!json.is_object()) {
        problems.push_back("expected an object of name: material");
        return materials;
    }
    for (const auto& [name, value] : json.items()) {
        Material material;
        if (value.is_array()) {
            if (!readColour(value, material.color)) {
                problems.push_back(name + ": expected [r, g, b, a]");
                continue;
            }
        } else if (value.is_object()) {
            if (std::string problem = readMaterialObject(value, material); !problem.empty()) {
                problems.push_back(name + ": " + problem);
                continue;
            }
        } else {
            problems.push_back(name + ": expected [r, g, b, a] or an object");
            continue;
        }
        materials.emplace(name, std::move(material));
    }
    return materials;
}

MaterialTable::MaterialTable(engine::Device& device) : device_(&device) {
    std::string error;
    auto json = device.data().json("materials", error);
    if (!json) {
        device.log().warn("No materials: {}", error);
        device.data().reportFault(error);
        return;
    }
    std::vector<std::string> problems;
    // Runs before the problems are logged because parseMaterials fills that list as it goes.
    for (auto& [name, material] : parseMaterials(*json, problems)) set(name, std::move(material));
    for (const std::string& problem : problems) {
        device.log().warn("materials.json: {} (entry skipped)", problem);
        device.data().reportFault("materials.json: " + problem);
    }
}

// An unknown name gets its own placeholder entry, so the warning is logged once and the id stays
// stable. If set later defines that name it fills the same slot, and ids already held by renderers
// show the real material.
MaterialId MaterialTable::idOf(std::string_view name) {
    if (name.empty()) return 0;
    if (auto it = ids_.find(std::string(name)); it != ids_.end()) return it->second;
    if (device_) device_->log().warn("Unknown material '{}': drawn white", name);
    Entry unknown;
    unknown.known = false;
    return add(std::string(name), std::move(unknown));
}

const Material& MaterialTable::material(MaterialId id) const {
    return id < entries_.size() ? entries_[id].material : entries_[0].material;
}

TextureId MaterialTable::textureOf(MaterialId id) const {
    return id < entries_.size() ? entries_[id].texture : 0;
}

// Unlike idOf, this neither registers nor warns, and it treats a placeholder left by idOf as not
// found.
const Material* MaterialTable::find(std::string_view name) const {
    auto it = ids_.find(std::string(name));
    if (it == ids_.end() || !entries_[it->second].known) return nullptr;
    return &entries_[it->second].material;
}

void MaterialTable::set(const std::string& name, Material material) {
    if (name.empty()) return;
    Entry entry;
    // The texture name must be read here, before the next line moves the material away.
    entry.texture = textureId(material.texture);
    entry.material = std::move(material);
    if (auto it = ids_.find(name); it != ids_.end()) {
        // Replacing in place keeps the id, so cached ids remain valid.
        entries_[it->second] = std::move(entry);
        return;
    }
    add(name, std::move(entry));
}

// The id is the index the entry is about to take, so entries must never be removed or reordered.
// When the table is full nothing is stored and the caller gets 0.
MaterialId MaterialTable::add(std::string name, Entry entry) {
    if (entries_.size() >= kMaxIds) {
        if (device_) device_->log().error("Material table full: '{}' drawn white", name);
        return 0;
    }
    const auto id = static_cast<MaterialId>(entries_.size());
    entries_.push_back(std::move(entry));
    ids_.emplace(std::move(name), id);
    return id;
}

// Registers the name on first use. No name, or a full list, gives texture 0.
TextureId MaterialTable::textureId(std::string_view name) {
    if (name.empty()) return 0;
    if (auto it = textureIds_.find(std::string(name)); it != textureIds_.end()) return it->second;
    if (textureNames_.size() >= kMaxIds) return 0;
    const auto id = static_cast<TextureId>(textureNames_.size());
    textureNames_.emplace_back(name);
    textureIds_.emplace(std::string(name), id);
    return id;
}

const std::string& MaterialTable::textureName(TextureId id) const {
    return id < textureNames_.size() ? textureNames_[id] : textureNames_[0];
}

}  // namespace render
