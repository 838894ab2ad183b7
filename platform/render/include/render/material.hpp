#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace engine {
class Device;
}

namespace render {

// Names a texture the drawing backend makes (procedurally, by name); 0 is plain white.
using TextureId = std::uint16_t;
// Index into a device's material table; 0 is the default (white, opaque) material.
using MaterialId = std::uint16_t;

// How a surface looks: a colour multiplied with an optional texture, opaque or blended.
struct Material {
    glm::vec4 color{1.0f};
    std::string texture;           // a texture name; empty for none
    glm::vec2 textureScale{1.0f};  // texture repeats across the surface
    bool transparent = false;      // blended, drawn after the opaque surfaces
};

// Reads a material table from JSON: an object of name -> [r, g, b, a] or name -> {"color":
// [r, g, b, a], "texture": "Stripes", "textureScale": [u, v], "transparent": true}. A bad entry
// is skipped with a line in `problems`; the good ones are kept.
std::unordered_map<std::string, Material> parseMaterials(const nlohmann::json& json,
                                                         std::vector<std::string>& problems);

// The materials of one device, from data/materials.json when first asked for, plus any the
// program adds. Names map to small stable ids so that renderers resolve a name once. An unknown
// name gets an id of its own that reads as the default material (logged once per name), so
// a typo in scene data shows as a white surface rather than failing.
class MaterialTable {
  public:
    MaterialTable() = default;
    // Loads data/materials.json of the device; a missing or bad file is logged and leaves
    // the table empty apart from the default.
    explicit MaterialTable(engine::Device& device);

    MaterialId idOf(std::string_view name);
    const Material& material(MaterialId id) const;
    TextureId textureOf(MaterialId id) const;
    const Material* find(std::string_view name) const;
    // Adds or replaces a material; renderers that use the name see the change.
    void set(const std::string& name, Material material);
    std::size_t size() const { return entries_.size(); }

    // Texture names share one id space per device, for materials and particles alike.
    TextureId textureId(std::string_view name);
    const std::string& textureName(TextureId id) const;
    std::size_t textureCount() const { return textureNames_.size(); }

  private:
    struct Entry {
        Material material;
        TextureId texture = 0;
        bool known = true;
    };
    MaterialId add(std::string name, Entry entry);

    engine::Device* device_ = nullptr;  // for the once-per-name log lines; may be null
    std::vector<Entry> entries_{Entry{}};
    std::unordered_map<std::string, MaterialId> ids_;
    std::vector<std::string> textureNames_{std::string()};
    std::unordered_map<std::string, TextureId> textureIds_;
};

}  // namespace render
