/*
 * Keeps GPU copies of library meshes and feeds them per-instance data from one shared buffer. For
 * each frame the instances are uploaded first; bind then fetches a mesh from the library, uploads
 * it if it is new or its revision changed, and aims the instance attributes at the wanted range.
 * Each mesh has its own vertex array, which remembers the vertex layout and index buffer between
 * draws. The caller issues the draw with the index count bind returns.
 */
#include "gpu_meshes.hpp"

namespace desktop {

namespace {

// With a buffer bound, OpenGL reads the pointer argument as a byte offset into it.
const void* byteOffset(std::size_t offset) {
    return reinterpret_cast<const void*>(offset);
}

// Records the array buffer bound at the time of the call, so the mesh's vertices must be bound
// first.
void vertexLayout() {
    constexpr auto stride = static_cast<GLsizei>(sizeof(render::Vertex));
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          byteOffset(offsetof(render::Vertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          byteOffset(offsetof(render::Vertex, normal)));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride,
                          byteOffset(offsetof(render::Vertex, uv)));
    glEnableVertexAttribArray(kCapSign);
    glVertexAttribPointer(kCapSign, 1, GL_FLOAT, GL_FALSE, stride,
                          byteOffset(offsetof(render::Vertex, capSign)));
}

// Starting the pointers at instance `first` stands in for a base-instance draw call, which OpenGL
// ES 3.0 lacks. The six vec4 slots follow one another, 16 bytes apart, so an Instance must begin
// with them in this order.
void instanceLayout(std::uint32_t first) {
    constexpr auto stride = static_cast<GLsizei>(sizeof(render::Instance));
    const std::size_t base = first * sizeof(render::Instance);
    const GLuint slots[] = {kInstanceRow0,  kInstanceRow0 + 1, kInstanceRow0 + 2,
                            kInstanceColor, kInstanceUv,       kInstanceParams};
    for (std::size_t i = 0; i < std::size(slots); ++i) {
        glEnableVertexAttribArray(slots[i]);
        glVertexAttribPointer(slots[i], 4, GL_FLOAT, GL_FALSE, stride,
                              byteOffset(base + i * sizeof(glm::vec4)));
        // Divisor 1 advances the attribute once per instance rather than once per vertex.
        glVertexAttribDivisor(slots[i], 1);
    }
}

}  // namespace

GpuMeshes::GpuMeshes() {
    glGenBuffers(1, &instanceBuffer_);
}

GpuMeshes::~GpuMeshes() {
    for (Uploaded& mesh : meshes_) release(mesh);
    glDeleteBuffers(1, &instanceBuffer_);
}

void GpuMeshes::release(Uploaded& mesh) {
    if (!mesh.present) return;
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vertices);
    glDeleteBuffers(1, &mesh.indices);
    mesh = Uploaded{};
}

void GpuMeshes::upload(const render::MeshData& mesh, Uploaded& out) {
    release(out);
    glGenVertexArrays(1, &out.vao);
    glGenBuffers(1, &out.vertices);
    glGenBuffers(1, &out.indices);
    glBindVertexArray(out.vao);
    glBindBuffer(GL_ARRAY_BUFFER, out.vertices);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(render::Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    vertexLayout();
    // The index buffer binding is stored in the bound vertex array, so this must come after the
    // array is bound and before it is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, out.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    out.indexCount = static_cast<GLsizei>(mesh.indices.size());
    out.revision = mesh.revision;
    out.present = true;
}

void GpuMeshes::uploadInstances(const std::vector<render::Instance>& instances) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // A fresh store each frame, so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(instances.size() * sizeof(render::Instance)),
                 instances.empty() ? nullptr : instances.data(), GL_STREAM_DRAW);
}

GLsizei GpuMeshes::bind(const render::MeshLibrary& library, render::MeshId id,
                        std::uint32_t first) {
    const render::MeshData* mesh = library.mesh(id);
    if (!mesh || mesh->indices.empty()) return 0;
    // Mesh ids index the vector directly; growing it may move the entries, so the reference is
    // taken only afterwards.
    if (meshes_.size() <= id) meshes_.resize(static_cast<std::size_t>(id) + 1);
    Uploaded& uploaded = meshes_[id];
    if (!uploaded.present || uploaded.revision != mesh->revision) upload(*mesh, uploaded);
    glBindVertexArray(uploaded.vao);
    // An upload leaves the mesh's vertex buffer bound, and the instance pointers would otherwise
    // read from that.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    instanceLayout(first);
    return uploaded.indexCount;
}

}  // namespace desktop
