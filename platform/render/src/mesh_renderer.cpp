/*
 * Draws one mesh with one material. Names set on the component are resolved to ids through the
 * device's MeshLibrary and MaterialTable and cached until the name changes. collect combines the
 * material with the component's own colour, offset and transparency and passes the result to the
 * DrawCollector, while refreshBounds keeps the local box that Renderer turns into world bounds.
 */
#include "render/mesh_renderer.hpp"

#include <algorithm>

#include "engine/device.hpp"
#include "render/draw_list.hpp"

namespace render {

void MeshRenderer::awake() {
    // Bounds come first, so the box is already right when Renderer::awake registers the component
    // with the camera system.
    refreshBounds();
    Renderer::awake();
}

void MeshRenderer::refreshBounds() {
    // The mesh name matters only for Custom, so changing it on a primitive does not trigger a
    // refresh.
    if (boundsSet_ && boundsShape_ == shape && (shape != MeshShape::Custom || boundsMesh_ == mesh))
        return;
    boundsSet_ = true;
    boundsShape_ = shape;
    boundsMesh_ = shape == MeshShape::Custom ? mesh : std::string();
    Bounds local = primitiveBounds(shape);
    if (shape == MeshShape::Custom) {
        // May load the mesh file, since meshId resolves the name on first use.
        if (const MeshData* data = device().state<MeshLibrary>().mesh(meshId()))
            local = data->bounds;
    }
    boundsCenter = local.center;
    // Flat shapes get a little thickness so that a view test never sees an empty box.
    boundsSize = glm::max(local.extents * 2.0f, glm::vec3(0.01f));
}

MaterialId MeshRenderer::materialId() {
    // The flag covers the first call, when the cached name could already equal the wanted one
    // without an id having been looked up.
    if (!materialResolved_ || resolvedMaterial_ != material) {
        materialId_ = device().state<MaterialTable>().idOf(material);
        resolvedMaterial_ = material;
        materialResolved_ = true;
    }
    return materialId_;
}

MeshId MeshRenderer::meshId() {
    if (shape != MeshShape::Custom) return primitiveMesh(shape);
    if (!meshResolved_ || resolvedMesh_ != mesh) {
        meshId_ = device().state<MeshLibrary>().idOf(mesh);
        resolvedMesh_ = mesh;
        meshResolved_ = true;
    }
    return meshId_;
}

glm::vec4 MeshRenderer::surfaceColor() {
    return device().state<MaterialTable>().material(materialId()).color * color;
}

void MeshRenderer::collect(DrawCollector& out, const glm::mat4& localToWorld) {
    const MaterialId id = materialId();
    // The id was resolved in the device's table, so the collector must use that same table.
    const Material& m = out.materials().material(id);
    Surface surface;
    surface.color = m.color * color;
    surface.texture = out.materials().textureOf(id);
    surface.uvTransform = {m.textureScale, textureOffset};
    // Alpha is tested after multiplying: an opaque material with a component alpha of 0.5 is drawn
    // as transparent.
    surface.transparent = transparent || m.transparent || surface.color.w < 0.999f;
    const float stretch = shape == MeshShape::Capsule ? kCapsuleStretch : 0.0f;
    out.mesh(meshId(), localToWorld, surface, stretch);
    if (castShadow) {
        const Bounds bounds = worldBounds(localToWorld);
        // The radius follows the wider horizontal half-size plus a tenth: half-sizes 0.5 and 0.3
        // give 0.55.
        out.blobShadow(bounds.center, std::max(bounds.extents.x, bounds.extents.z) * 1.1f);
    }
}

}  // namespace render
