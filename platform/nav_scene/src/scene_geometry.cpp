/*
 * Turns a scene's surface and obstacle markers into the triangles a mesh build takes. Each shape
 * is made in object space, as a box or a checked triangle list, and then appended in world space
 * to the walkable or the obstacle part of the input.
 */
#include "scene_geometry.hpp"

#include "engine/device.hpp"
#include "nav/nav_surface.hpp"

namespace nav {

namespace {

TriangleGeometry localBox(glm::vec3 center, glm::vec3 size) {
    TriangleGeometry box;
    const glm::vec3 half = 0.5f * size;
    // A center of (0, 1, 0) and size of (2, 2, 2) give corners (-1, 0, -1) and (1, 2, 1). With no
    // height the two corners share one y, and a single floor is enough.
    if (size.y > 0.0f) {
        appendBox(box, center - half, center + half);
    } else {
        appendFloor(box, center - half, center + half);
    }
    return box;
}

// The negative test comes first because the cast would turn -1 into a huge number. An empty list
// passes and adds no triangles; seven indices fail, as they do not divide into threes.
bool indicesNameVertices(const NavSurface& surface) {
    const auto vertexCount = surface.vertices.size();
    for (int index : surface.indices.value)
        if (index < 0 || static_cast<std::size_t>(index) >= vertexCount) return false;
    return surface.indices.value.size() % 3 == 0;
}

TriangleGeometry localTriangles(const NavSurface& surface) {
    TriangleGeometry triangles;
    triangles.vertices = surface.vertices;
    triangles.indices.assign(surface.indices.value.begin(), surface.indices.value.end());
    return triangles;
}

// The device's search is not limited to one scene, so the scene is checked here.
bool belongsTo(const engine::Component& component, int sceneId) {
    return component.gameObject().sceneId() == sceneId && component.isActiveAndEnabled();
}

void appendSurface(NavInput& input, const NavSurface& surface, const engine::Device& device) {
    const glm::mat4 toWorld = surface.transform().localToWorldMatrix();
    if (surface.vertices.empty() && surface.indices.value.empty()) {
        appendTransformed(input.walkable, localBox(surface.center, surface.size.value), toWorld);
        return;
    }
    if (!indicesNameVertices(surface)) {
        device.log().error(
            "NavSurface on '{}': an index names no vertex of its {}; surface left out",
            surface.gameObject().name(), surface.vertices.size());
        return;
    }
    appendTransformed(input.walkable, localTriangles(surface), toWorld);
}

}  // namespace

NavInput gatherSceneGeometry(const engine::Device& device, int sceneId) {
    NavInput input;
    for (const NavSurface* surface : device.findObjectsOfType<NavSurface>())
        if (belongsTo(*surface, sceneId)) appendSurface(input, *surface, device);
    for (const NavObstacle* obstacle : device.findObjectsOfType<NavObstacle>()) {
        if (!belongsTo(*obstacle, sceneId)) continue;
        appendTransformed(input.obstacles, localBox(obstacle->center, obstacle->size.value),
                          obstacle->transform().localToWorldMatrix());
    }
    return input;
}

}  // namespace nav
