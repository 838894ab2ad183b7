#pragma once

#include <cstddef>
#include <vector>

#include "gl.hpp"
#include "render/draw_list.hpp"
#include "render/mesh.hpp"

namespace desktop {

// Vertex attribute slots shared by the scene shader and the mesh layout.
enum Attribute : GLuint {
    kPosition = 0,
    kNormal = 1,
    kUv = 2,
    kCapSign = 3,
    kInstanceRow0 = 4,  // .. kInstanceRow0 + 2
    kInstanceColor = 7,
    kInstanceUv = 8,
    kInstanceParams = 9,
};

// The device's meshes on the GPU, uploaded on first use (again when a mesh was replaced), and
// one stream buffer of per-instance data shared by every draw. Needs the GL context current.
class GpuMeshes {
  public:
    GpuMeshes();
    ~GpuMeshes();
    GpuMeshes(const GpuMeshes&) = delete;
    GpuMeshes& operator=(const GpuMeshes&) = delete;

    // Replaces the frame's instance data.
    void uploadInstances(const std::vector<render::Instance>& instances);
    // Binds the mesh and points its instance attributes at instances first.. of the upload;
    // returns the index count to draw, 0 when the library has no such mesh.
    GLsizei bind(const render::MeshLibrary& library, render::MeshId id, std::uint32_t first);

  private:
    struct Uploaded {
        GLuint vao = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        GLsizei indexCount = 0;
        std::uint32_t revision = 0;
        bool present = false;
    };
    void upload(const render::MeshData& mesh, Uploaded& out);
    void release(Uploaded& mesh);

    std::vector<Uploaded> meshes_;
    GLuint instanceBuffer_ = 0;
};

}  // namespace desktop
