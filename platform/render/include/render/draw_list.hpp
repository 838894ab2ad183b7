#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "render/camera.hpp"
#include "render/draw_quality.hpp"
#include "render/lighting.hpp"
#include "render/material.hpp"
#include "render/mesh.hpp"

namespace engine {
class Device;
}

namespace render {

// The order surfaces are drawn in: opaque ones first, then the blob shadows over the ground,
// then everything blended, far to near.
enum class Pass : std::uint8_t { Opaque, Shadow, Transparent };

// One mesh to draw, in the layout the drawing backend uploads per instance.
struct Instance {
    glm::vec4 rows[3];      // the first three rows of the model matrix (the fourth is 0 0 0 1)
    glm::vec4 color{1.0f};  // straight (not premultiplied) alpha
    glm::vec4 uvTransform{1.0f, 1.0f, 0.0f, 0.0f};  // scale u, v; offset u, v
    glm::vec4 params{0.0f};  // x: capsule stretch, y: 1 when lit by the sun, z, w: unused
};

struct DrawItem {
    Instance instance;
    float depth = 0.0f;  // along the camera's forward, for sorting
    MeshId mesh = 0;
    TextureId texture = 0;
    Pass pass = Pass::Opaque;
};

// How a surface looks, as a renderer hands it to the collector.
struct Surface {
    glm::vec4 color{1.0f};
    TextureId texture = 0;
    glm::vec4 uvTransform{1.0f, 1.0f, 0.0f, 0.0f};
    bool transparent = false;
    bool lit = true;
};

// What the main camera sees this frame, ready to draw: the camera, the light, what the
// drawing may spend and the items.
struct DrawList {
    CameraView view;
    glm::mat4 viewMatrix{1.0f};  // world to the drawing's eye space (right-handed, -Z forward)
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};
    glm::vec3 cameraRight{1, 0, 0}, cameraUp{0, 1, 0}, cameraForward{0, 0, 1};
    Lighting lighting;
    DrawQuality quality;  // the device's quality level when the list was built
    std::vector<DrawItem> items;
    int renderersSeen = 0;  // renderers that passed the view test

    void clear();
};

// Gathers the items of one frame from the renderers (Renderer::collect).
class DrawCollector {
  public:
    DrawCollector(DrawList& list, MaterialTable& materials, MeshLibrary& meshes);

    // A mesh with a model matrix; `stretch` moves a capsule's caps apart (kCapsuleStretch
    // gives its natural height).
    void mesh(MeshId mesh, const glm::mat4& model, const Surface& surface, float stretch = 0.0f);
    // A capsule of `radius` from a to b (a sphere when they meet).
    void capsule(const glm::vec3& a, const glm::vec3& b, float radius, const Surface& surface);
    // A soft dark disc on the shadow ground below `position`, fading with height; nothing
    // while the quality level has shadows off.
    void blobShadow(const glm::vec3& position, float radius);
    // A camera-facing square of side `size` centred on `position`.
    void billboard(const glm::vec3& position, float size, const glm::vec4& color,
                   TextureId texture);

    MaterialTable& materials() { return materials_; }
    MeshLibrary& meshes() { return meshes_; }
    const DrawList& list() const { return list_; }

  private:
    void add(MeshId mesh, const glm::mat4& model, const Surface& surface, float stretch, Pass pass,
             const glm::vec3& center);

    DrawList& list_;
    MaterialTable& materials_;
    MeshLibrary& meshes_;
    TextureId shadowTexture_;
};

// Fills `list` with everything the view sees: every active, enabled renderer of the device
// whose bounds meet the view adds its items. Headless: no drawing backend is involved.
void buildDrawList(engine::Device& device, const CameraView& view, DrawList& list);
// The same through the device's main camera; false (an empty list with the default light)
// when there is none.
bool buildMainCameraDrawList(engine::Device& device, DrawList& list);

// The items packed for drawing: instances in drawing order, cut into runs that share a pass,
// a mesh and a texture (one instanced draw call each).
struct Batch {
    Pass pass = Pass::Opaque;
    MeshId mesh = 0;
    TextureId texture = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

struct FrameBatches {
    std::vector<Instance> instances;
    std::vector<Batch> batches;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order;  // scratch: sort key, item

    void clear();
};

// Sorts the list's items into drawing order (opaque grouped by mesh and texture and near to
// far inside a group; shadows; blended far to near) and packs them.
void packBatches(const DrawList& list, FrameBatches& out);

}  // namespace render
