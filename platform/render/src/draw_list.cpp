/*
 * Turns the renderers in a camera's view into sorted, instanced batches. buildDrawList fills in
 * the camera, lighting and quality first, because DrawCollector reads them while each visible
 * renderer's collect() adds its shapes. Those calls all end in DrawCollector::add, which appends
 * one DrawItem with its instance data, pass and depth. packBatches then orders the items by a
 * 64-bit key and merges neighbours that share pass, mesh and texture.
 */
#include "render/draw_list.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/device.hpp"
#include "engine/game_object.hpp"
#include "render/camera_system.hpp"
#include "render/renderer.hpp"

namespace render {

namespace {

// Shadows start to fade this high above their ground and are gone at kShadowFadeEnd.
constexpr float kShadowFadeStart = 0.5f;
constexpr float kShadowFadeEnd = 8.0f;
// Lifts shadows off the ground so that they win the depth test against it.
constexpr float kShadowLift = 0.02f;

Instance instanceFor(const glm::mat4& model, const Surface& surface, float stretch) {
    Instance instance;
    // glm stores columns, so after the transpose rows[0] to rows[2] are the matrix's rows. The
    // fourth is dropped, as it is (0, 0, 0, 1) for an affine model.
    const glm::mat4 rows = glm::transpose(model);
    instance.rows[0] = rows[0];
    instance.rows[1] = rows[1];
    instance.rows[2] = rows[2];
    instance.color = surface.color;
    instance.uvTransform = surface.uvTransform;
    instance.params = {stretch, surface.lit ? 1.0f : 0.0f, 0.0f, 0.0f};
    return instance;
}

// A rotation taking +Y to `direction` (unit length).
glm::mat3 basisAlong(const glm::vec3& direction) {
    // The cross product below vanishes when its inputs are parallel, so a nearly vertical
    // direction takes X as the helper instead of Y.
    const glm::vec3 helper =
        std::abs(direction.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 x = glm::normalize(glm::cross(helper, direction));
    const glm::vec3 z = glm::cross(x, direction);
    return glm::mat3(x, direction, z);
}

void setCamera(DrawList& list, const CameraView& view) {
    list.view = view;
    const glm::mat3 rotation = glm::mat3_cast(view.rotation);
    list.cameraRight = rotation[0];
    list.cameraUp = rotation[1];
    list.cameraForward = rotation[2];
    // The scene is left-handed (forward +Z); the drawing's eye space looks down -Z.
    const glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1.0f), view.position) * glm::mat4(rotation);
    list.viewMatrix =
        glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
    // The same field of view limits as in the culling code, so what is culled matches what is
    // projected. The far plane is kept beyond the near one because glm::perspective divides by
    // their difference.
    const float fov = glm::radians(std::clamp(view.fieldOfView, 1e-3f, 179.0f));
    const float nearClip = std::max(view.nearClip, 1e-4f);
    const float farClip = std::max(view.farClip, nearClip * 1.001f);
    list.projection = glm::perspective(fov, view.aspect(), nearClip, farClip);
    list.viewProjection = list.projection * list.viewMatrix;
}

}  // namespace

// Leaves view, lighting and quality as they were; the builders below overwrite them.
void DrawList::clear() {
    items.clear();
    renderersSeen = 0;
}

DrawCollector::DrawCollector(DrawList& list, MaterialTable& materials, MeshLibrary& meshes)
    : list_(list),
      materials_(materials),
      meshes_(meshes),
      shadowTexture_(materials.textureId("BlobShadow")) {}

void DrawCollector::add(MeshId mesh, const glm::mat4& model, const Surface& surface, float stretch,
                        Pass pass, const glm::vec3& center) {
    DrawItem& item = list_.items.emplace_back();
    item.instance = instanceFor(model, surface, stretch);
    // Depth is measured along the view direction, not as straight distance, and is negative for a
    // centre behind the camera.
    item.depth = glm::dot(center - list_.view.position, list_.cameraForward);
    item.mesh = mesh;
    item.texture = surface.texture;
    item.pass = pass;
}

void DrawCollector::mesh(MeshId mesh, const glm::mat4& model, const Surface& surface,
                         float stretch) {
    // Applies to opaque surfaces too: an alpha of 0 hides them.
    if (surface.color.w <= 0.0f) return;
    add(mesh, model, surface, stretch, surface.transparent ? Pass::Transparent : Pass::Opaque,
        glm::vec3(model[3]));
}

void DrawCollector::capsule(const glm::vec3& a, const glm::vec3& b, float radius,
                            const Surface& surface) {
    const glm::vec3 along = b - a;
    const float length = glm::length(along);
    // Endpoints that coincide have no direction, so the identity is used and the shape is a
    // sphere.
    const glm::mat3 basis = length > 1e-5f ? basisAlong(along / length) : glm::mat3(1.0f);
    const float diameter = std::max(radius, 1e-4f) * 2.0f;
    // The scale is uniform so the caps stay round; length comes from the stretch alone. For ends 1
    // apart and radius 0.25 the diameter is 0.5 and the stretch 1, which moves each cap 1 mesh
    // unit, or 0.5 in the world, onto its end.
    glm::mat4 model(basis * diameter);
    model[3] = glm::vec4((a + b) * 0.5f, 1.0f);
    // The mesh's caps sit on a sphere of diameter 1: move each by half the length, in mesh units.
    mesh(primitiveMesh(MeshShape::Capsule), model, surface, 0.5f * length / diameter);
}

void DrawCollector::blobShadow(const glm::vec3& position, float radius) {
    const float ground = list_.lighting.shadowGroundHeight;
    const float height = position.y - ground;
    if (!list_.quality.shadows || height < -0.25f || radius <= 0.0f) return;
    // At a height of 4.25 this is 1 - 3.75 / 7.5 = 0.5, half the configured opacity.
    const float fade =
        1.0f -
        std::clamp((height - kShadowFadeStart) / (kShadowFadeEnd - kShadowFadeStart), 0.0f, 1.0f);
    if (fade <= 0.0f) return;
    glm::mat4 model = glm::scale(glm::mat4(1.0f), glm::vec3(radius * 2.0f, 1.0f, radius * 2.0f));
    model[3] = glm::vec4(position.x, ground + kShadowLift, position.z, 1.0f);
    Surface surface;
    surface.color = {0.0f, 0.0f, 0.0f, list_.lighting.shadowOpacity * fade};
    surface.texture = shadowTexture_;
    surface.lit = false;
    surface.transparent = true;
    add(primitiveMesh(MeshShape::Disc), model, surface, 0.0f, Pass::Shadow, glm::vec3(model[3]));
}

void DrawCollector::billboard(const glm::vec3& position, float size, const glm::vec4& color,
                              TextureId texture) {
    if (size <= 0.0f || color.w <= 0.0f) return;
    // The quad faces -Z: its third column points back along the view, towards the camera.
    glm::mat4 model(glm::vec4(list_.cameraRight * size, 0.0f),
                    glm::vec4(list_.cameraUp * size, 0.0f), glm::vec4(list_.cameraForward, 0.0f),
                    glm::vec4(position, 1.0f));
    Surface surface;
    surface.color = color;
    surface.texture = texture;
    surface.lit = false;
    surface.transparent = true;
    add(primitiveMesh(MeshShape::Quad), model, surface, 0.0f, Pass::Transparent, position);
}

void buildDrawList(engine::Device& device, const CameraView& view, DrawList& list) {
    list.clear();
    setCamera(list, view);
    list.lighting = currentLighting(device);
    list.quality = drawQuality(device);
    const CameraSystem* cameras = device.findSystem<CameraSystem>();
    // Without a camera system the list is empty, but its view, lighting and quality are still
    // valid.
    if (!cameras) return;
    DrawCollector out(list, device.state<MaterialTable>(), device.state<MeshLibrary>());
    const ViewVolume volume(view);
    for (const engine::Ref<Renderer>& ref : cameras->renderers()) {
        Renderer* renderer = ref.get();
        if (!renderer || !renderer->isActiveAndEnabled()) continue;
        // Must come before worldBounds, or the view test would use the box of an earlier shape.
        renderer->refreshBounds();
        const glm::mat4 toWorld = renderer->transform().localToWorldMatrix();
        if (!volume.contains(renderer->worldBounds(toWorld))) continue;
        ++list.renderersSeen;
        renderer->collect(out, toWorld);
    }
}

bool buildMainCameraDrawList(engine::Device& device, DrawList& list) {
    const Camera* camera = Camera::main(device);
    // Lighting and quality are still refreshed for the caller, but list.view keeps whatever it
    // held before.
    if (!camera) {
        list.clear();
        list.lighting = currentLighting(device);
        list.quality = drawQuality(device);
        return false;
    }
    buildDrawList(device, camera->view(), list);
    return true;
}

void FrameBatches::clear() {
    instances.clear();
    batches.clear();
}

namespace {

std::uint64_t quantizedDepth(float depth, float farClip) {
    // Depths outside the range collapse to its ends: behind the camera gives 0, beyond the far
    // plane 65535. A depth of 25 with a far plane of 100 gives 16383.
    const float fraction = std::clamp(depth / std::max(farClip, 1e-3f), 0.0f, 1.0f);
    return static_cast<std::uint64_t>(fraction * 65535.0f);
}

// Pass first; opaque items by mesh and texture (fewer state changes), then near to far; blended
// ones far to near.
std::uint64_t sortKey(const DrawItem& item, float farClip) {
    // The pass takes the top two bits, so its numeric value sets the drawing order. Mesh and
    // texture ids must fit 16 bits in the blended layout, or they would spill into the field
    // above.
    const std::uint64_t pass = static_cast<std::uint64_t>(item.pass) << 62;
    const std::uint64_t depth = quantizedDepth(item.depth, farClip);
    const std::uint64_t mesh = item.mesh;
    const std::uint64_t texture = item.texture;
    if (item.pass == Pass::Transparent) return pass | (65535 - depth) << 32 | mesh << 16 | texture;
    return pass | mesh << 32 | texture << 16 | depth;
}

}  // namespace

void packBatches(const DrawList& list, FrameBatches& out) {
    out.clear();
    auto& order = out.order;
    order.clear();
    for (std::uint32_t i = 0; i < list.items.size(); ++i)
        order.emplace_back(sortKey(list.items[i], list.view.farClip), i);
    // The index in each pair breaks ties between equal keys, so the same list gives the same order
    // although std::sort is not stable.
    std::sort(order.begin(), order.end());
    out.instances.reserve(order.size());
    for (const auto& [key, index] : order) {
        const DrawItem& item = list.items[index];
        Batch* last = out.batches.empty() ? nullptr : &out.batches.back();
        // Only neighbours merge, which keeps the blending order: transparent items sorted A, B, A
        // make three batches. Items A, A, B make two, starting at instances 0 and 2 with counts 2
        // and 1.
        if (!last || last->pass != item.pass || last->mesh != item.mesh ||
            last->texture != item.texture) {
            out.batches.push_back({item.pass, item.mesh, item.texture,
                                   static_cast<std::uint32_t>(out.instances.size()), 0});
            last = &out.batches.back();
        }
        out.instances.push_back(item.instance);
        ++last->count;
    }
}

}  // namespace render
