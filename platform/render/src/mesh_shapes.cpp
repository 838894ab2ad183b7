/*
 * Builds the built-in shapes as indexed triangle meshes. Each make function adds vertices with
 * normals and uvs to a MeshBuilder, joins them with triangles, quads or bands, and ends with
 * finish, which attaches bounds written out by hand. The builder fixes the winding of each
 * triangle from its normals, so the shape code may list corners in either direction. Round shapes
 * share ringDirection and the slice and stack counts, and makePrimitive picks the function for a
 * shape.
 */
#include <cmath>
#include <utility>

#include <glm/gtc/constants.hpp>

#include "render/mesh.hpp"

namespace render {

namespace {

constexpr int kSlices = 24;
constexpr int kStacks = 12;

class MeshBuilder {
  public:
    // Returns the new vertex's index; indices are consecutive, and cylinderCap relies on that. The
    // normal must not be zero, since it is normalised here.
    std::uint32_t vertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv, float capSign = 0) {
        mesh_.vertices.push_back(Vertex{position, glm::normalize(normal), uv, capSign});
        return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
    }

    // Adds the triangle turned so that it faces the way its vertex normals point. Capsule caps
    // are judged at their natural stretch: the straight part has no height before it.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const glm::vec3 pa = stretched(mesh_.vertices[a]);
        const glm::vec3 facing =
            glm::cross(stretched(mesh_.vertices[b]) - pa, stretched(mesh_.vertices[c]) - pa);
        const glm::vec3 normals =
            mesh_.vertices[a].normal + mesh_.vertices[b].normal + mesh_.vertices[c].normal;
        // A negative dot product means the cross product points against the summed normals, so
        // swapping two corners reverses the winding. Wrong normals would therefore also give a
        // wrong facing.
        if (glm::dot(facing, normals) < 0.0f) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    // The corners must go round the outline in order, because the quad is split along the a-c
    // diagonal.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }

    // Joins two rings of kSlices + 1 vertices each (the last repeats the first, for the uvs).
    void band(std::uint32_t lower, std::uint32_t upper) {
        // With 24 slices a ring has 25 vertices, so i + 1 reaches at most 24 and no wrap-around is
        // needed.
        for (std::uint32_t i = 0; i < kSlices; ++i)
            quad(lower + i, lower + i + 1, upper + i + 1, upper + i);
    }

    // capSign is -1 for the lower cap, 1 for the upper and 0 for shapes that do not stretch, which
    // keep their position unchanged.
    static glm::vec3 stretched(const Vertex& v) {
        return v.position + glm::vec3(0.0f, v.capSign * kCapsuleStretch, 0.0f);
    }

    // Moves the mesh out, so it has to be the last call on a builder.
    MeshData finish(Bounds bounds) {
        mesh_.bounds = bounds;
        return std::move(mesh_);
    }

  private:
    MeshData mesh_;
};

glm::vec3 ringDirection(int slice) {
    // Slice 0 points along +x and slice 6 of 24, a quarter turn, along +z.
    const float angle = glm::two_pi<float>() * static_cast<float>(slice) / kSlices;
    return {std::cos(angle), 0.0f, std::sin(angle)};
}

float sliceU(int slice) {
    return static_cast<float>(slice) / kSlices;
}

MeshData makeBox() {
    MeshBuilder b;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Every face gets four vertices of its own, 24 in all, because corners shared between faces
    // would need three different normals.
    for (int axis = 0; axis < 3; ++axis) {
        for (const float sign : {-1.0f, 1.0f}) {
            const glm::vec3 n = axes[axis] * sign;
            // The other two axes span the face. For axis 0 and sign 1 the centre is (0.5, 0, 0), u
            // runs along y and v along z, so v0 is (0.5, -0.5, -0.5).
            const glm::vec3 u = axes[(axis + 1) % 3] * 0.5f;
            const glm::vec3 v = axes[(axis + 2) % 3] * 0.5f;
            const glm::vec3 c = n * 0.5f;
            const auto v0 = b.vertex(c - u - v, n, {0, 0});
            const auto v1 = b.vertex(c + u - v, n, {1, 0});
            const auto v2 = b.vertex(c + u + v, n, {1, 1});
            const auto v3 = b.vertex(c - u + v, n, {0, 1});
            b.quad(v0, v1, v2, v3);
        }
    }
    return b.finish({glm::vec3(0.0f), glm::vec3(0.5f)});
}

// Rings of a sphere of radius 0.5 from latitude `fromStack` to `toStack` (0 the south pole,
// kStacks the north pole), with the given cap sign; returns the first ring's first vertex.
std::uint32_t sphereRings(MeshBuilder& b, int fromStack, int toStack, float capSign) {
    std::uint32_t first = 0;
    for (int stack = fromStack; stack <= toStack; ++stack) {
        // Stack 0 gives -90 degrees, stack 6 the equator and stack 12 gives 90 degrees.
        const float latitude = glm::pi<float>() * (static_cast<float>(stack) / kStacks - 0.5f);
        const float y = std::sin(latitude);
        const float r = std::cos(latitude);
        // At a pole the ring shrinks to practically one point but still has all 25 vertices, so
        // band can join it like any other ring.
        for (int slice = 0; slice <= kSlices; ++slice) {
            const glm::vec3 n = ringDirection(slice) * r + glm::vec3(0, y, 0);
            const auto index = b.vertex(
                n * 0.5f, n, {sliceU(slice), static_cast<float>(stack) / kStacks}, capSign);
            if (stack == fromStack && slice == 0) first = index;
        }
        if (stack > fromStack) {
            // Index of the ring just added: with fromStack 6, stack 7 starts at first + 25. This
            // holds because only this loop adds vertices in between.
            const auto upper =
                first + static_cast<std::uint32_t>((stack - fromStack) * (kSlices + 1));
            b.band(upper - (kSlices + 1), upper);
        }
    }
    return first;
}

MeshData makeSphere() {
    MeshBuilder b;
    sphereRings(b, 0, kStacks, 0.0f);
    return b.finish({glm::vec3(0.0f), glm::vec3(0.5f)});
}

// Two half spheres that both include the equator. The equator is doubled because its two copies
// carry opposite cap signs and move apart when stretched.
MeshData makeCapsule() {
    MeshBuilder b;
    const int equator = kStacks / 2;
    const std::uint32_t lower = sphereRings(b, 0, equator, -1.0f);
    const std::uint32_t upper = sphereRings(b, equator, kStacks, 1.0f);
    // The straight part: the lower half's last ring to the upper half's first.
    b.band(lower + static_cast<std::uint32_t>(equator * (kSlices + 1)), upper);
    // The stored positions reach only 0.5 in height; the bounds add the natural stretch.
    return b.finish({glm::vec3(0.0f), glm::vec3(0.5f, 0.5f + kCapsuleStretch, 0.5f)});
}

void cylinderCap(MeshBuilder& b, float y) {
    // A height of 0 counts as not above, so the flat disc made from this cap has its normal along
    // -y.
    const glm::vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
    const auto centre = b.vertex({0, y, 0}, n, {0.5f, 0.5f});
    const auto ring = centre + 1;
    for (int slice = 0; slice <= kSlices; ++slice) {
        const glm::vec3 d = ringDirection(slice) * 0.5f;
        // The offset from the centre doubles as the uv, mapping a round cut of the texture onto
        // the cap.
        b.vertex(d + glm::vec3(0, y, 0), n, {0.5f + d.x, 0.5f + d.z});
    }
    for (std::uint32_t i = 0; i < kSlices; ++i) b.triangle(centre, ring + i, ring + i + 1);
}

MeshData makeCylinder() {
    MeshBuilder b;
    std::uint32_t rings[2] = {0, 0};
    for (int end = 0; end < 2; ++end) {
        const float y = end == 0 ? -1.0f : 1.0f;
        for (int slice = 0; slice <= kSlices; ++slice) {
            // Side vertices point outwards, while the caps add their own rim vertices with
            // vertical normals, which keeps the edge sharp.
            const glm::vec3 d = ringDirection(slice);
            const auto index = b.vertex(d * 0.5f + glm::vec3(0, y, 0), d,
                                        {sliceU(slice), static_cast<float>(end)});
            if (slice == 0) rings[end] = index;
        }
    }
    b.band(rings[0], rings[1]);
    cylinderCap(b, 1.0f);
    cylinderCap(b, -1.0f);
    return b.finish({glm::vec3(0.0f), glm::vec3(0.5f, 1.0f, 0.5f)});
}

// A 10 x 10 plane cut into cells so that per-vertex values stay smooth across it.
MeshData makePlane() {
    constexpr int kCells = 10;
    MeshBuilder b;
    const glm::vec3 up(0, 1, 0);
    for (int z = 0; z <= kCells; ++z) {
        for (int x = 0; x <= kCells; ++x) {
            const glm::vec2 uv(static_cast<float>(x) / kCells, static_cast<float>(z) / kCells);
            // Maps 0..1 to -5..5, giving 11 x 11 vertices for the 10 x 10 cells.
            b.vertex({uv.x * 10.0f - 5.0f, 0.0f, uv.y * 10.0f - 5.0f}, up, uv);
        }
    }
    for (std::uint32_t z = 0; z < kCells; ++z) {
        for (std::uint32_t x = 0; x < kCells; ++x) {
            // Rows are 11 vertices long: for z = 1, row is 11 and next is 22.
            const std::uint32_t row = z * (kCells + 1);
            const std::uint32_t next = row + kCells + 1;
            b.quad(row + x, row + x + 1, next + x + 1, next + x);
        }
    }
    return b.finish({glm::vec3(0.0f), glm::vec3(5.0f, 0.0f, 5.0f)});
}

MeshData makeQuad() {
    MeshBuilder b;
    const glm::vec3 n(0, 0, -1);
    const auto v0 = b.vertex({-0.5f, -0.5f, 0}, n, {0, 0});
    const auto v1 = b.vertex({0.5f, -0.5f, 0}, n, {1, 0});
    const auto v2 = b.vertex({0.5f, 0.5f, 0}, n, {1, 1});
    const auto v3 = b.vertex({-0.5f, 0.5f, 0}, n, {0, 1});
    b.quad(v0, v1, v2, v3);
    return b.finish({glm::vec3(0.0f), glm::vec3(0.5f, 0.5f, 0.0f)});
}

MeshData makeDisc() {
    MeshBuilder b;
    cylinderCap(b, 0.0f);
    return b.finish({glm::vec3(0.0f), glm::vec3(0.5f, 0.0f, 0.5f)});
}

}  // namespace

MeshData makePrimitive(MeshShape shape) {
    switch (shape) {
        case MeshShape::Sphere:
            return makeSphere();
        case MeshShape::Capsule:
            return makeCapsule();
        case MeshShape::Cylinder:
            return makeCylinder();
        case MeshShape::Plane:
            return makePlane();
        case MeshShape::Quad:
            return makeQuad();
        case MeshShape::Disc:
            return makeDisc();
        case MeshShape::Box:
        // Custom has no geometry of its own here and yields the box.
        case MeshShape::Custom:
            break;
    }
    return makeBox();
}

// Gives the bounds without building a mesh. The numbers must match those passed to finish for each
// shape above.
Bounds primitiveBounds(MeshShape shape) {
    switch (shape) {
        case MeshShape::Capsule:
            return {glm::vec3(0.0f), {0.5f, 0.5f + kCapsuleStretch, 0.5f}};
        case MeshShape::Cylinder:
            return {glm::vec3(0.0f), {0.5f, 1.0f, 0.5f}};
        case MeshShape::Plane:
            return {glm::vec3(0.0f), {5.0f, 0.0f, 5.0f}};
        case MeshShape::Quad:
            return {glm::vec3(0.0f), {0.5f, 0.5f, 0.0f}};
        case MeshShape::Disc:
            return {glm::vec3(0.0f), {0.5f, 0.0f, 0.5f}};
        case MeshShape::Box:
        case MeshShape::Sphere:
        case MeshShape::Custom:
            break;
    }
    return {glm::vec3(0.0f), glm::vec3(0.5f)};
}

}  // namespace render
