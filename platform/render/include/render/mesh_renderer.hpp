#pragma once

#include <string>

#include <glm/glm.hpp>

#include "render/material.hpp"
#include "render/mesh.hpp"
#include "render/renderer.hpp"

namespace render {

// A mesh drawn with a material: one of the built-in shapes, or a triangle mesh from data
// (shape Custom, `mesh` naming data/meshes/NAME.json). The renderer's colour tints the
// material's (this renderer's own instance of it); `transparent` blends it whatever the
// material says, as scenery faded in front of the camera is. The bounds follow the mesh.
class MeshRenderer : public Renderer {
  public:
    // Scene data.
    MeshShape shape = MeshShape::Box;
    std::string mesh;      // with shape Custom
    std::string material;  // a name of the device's material table; empty for plain white
    glm::vec4 color{1.0f};
    bool transparent = false;
    bool castShadow = false;  // a blob shadow on the ground below
    glm::vec2 textureOffset{0.0f};

    void awake() override;
    void collect(DrawCollector& out, const glm::mat4& localToWorld) override;
    // Follows a change of `shape` or `mesh` made at run time (cheap when there is none).
    void refreshBounds() override;

    // The colour the surface shows: material colour times tint.
    glm::vec4 surfaceColor();

  private:
    MaterialId materialId();
    MeshId meshId();

    std::string resolvedMaterial_;
    MaterialId materialId_ = 0;
    bool materialResolved_ = false;
    MeshShape boundsShape_ = MeshShape::Custom;
    std::string boundsMesh_;
    bool boundsSet_ = false;
    std::string resolvedMesh_;
    MeshId meshId_ = 0;
    bool meshResolved_ = false;
};

}  // namespace render
