/*
 * Checks how materials and meshes are read from JSON, and how the tables that hold them answer for
 * names and ids they do not know. The two parsers fail differently: parseMaterials drops a bad
 * entry, adds a line to the problem list and goes on, while parseMesh refuses the whole mesh and
 * fills one error string. The table tests rest on ids that stay valid once handed out, even when
 * the name behind them is defined or replaced later. The primitive test compares generated
 * triangles with the bounds that a second function reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/material.hpp"
#include "render/mesh.hpp"

namespace render {
namespace {

TEST(Materials, ReadBothFormsAndSkipBadEntries) {
    const auto json = nlohmann::json::parse(R"({
        "Red": [1, 0, 0, 1],
        "Water": {"color": [0.2, 0.4, 0.9, 0.6], "texture": "Waves", "textureScale": [4, 2],
                  "transparent": true},
        "Short": [1, 0, 0],
        "Words": "blue",
        "Typo": {"colour": [1, 1, 1, 1]},
        "Bright": [2, -1, 0.5, 1]
    })");
    std::vector<std::string> problems;
    const auto materials = parseMaterials(json, problems);

    // Red, Water and Bright survive. Short has three numbers instead of four, Words is neither an
    // array nor an object, and Typo lacks the "color" key; those are the three problems counted at
    // the end, so clamping Bright adds none.
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials.at("Red").color, glm::vec4(1, 0, 0, 1));
    EXPECT_FALSE(materials.at("Red").transparent);
    const Material& water = materials.at("Water");
    EXPECT_EQ(water.texture, "Waves");
    EXPECT_EQ(water.textureScale, glm::vec2(4, 2));
    EXPECT_TRUE(water.transparent);
    EXPECT_EQ(materials.at("Bright").color, glm::vec4(1, 0, 0.5f, 1)) << "colours are clamped";
    EXPECT_EQ(problems.size(), 3u);
}

TEST(Materials, NotAnObjectIsOneProblem) {
    std::vector<std::string> problems;
    // The array has two elements, yet one problem is expected: the root is refused as a whole, not
    // element by element.
    EXPECT_TRUE(parseMaterials(nlohmann::json::array({1, 2}), problems).empty());
    EXPECT_EQ(problems.size(), 1u);
}

TEST(Materials, UnknownNamesReadWhiteAndKeepTheirId) {
    MaterialTable table;
    Material red;
    red.color = {1, 0, 0, 1};
    red.texture = "Stripes";
    table.set("Red", red);

    // Asking for an undefined name already gives it an id of its own, and asking again must return
    // the same one. find still answers null, because the name has no material yet.
    const MaterialId unknown = table.idOf("Missing");
    EXPECT_NE(unknown, 0);
    EXPECT_EQ(table.idOf("Missing"), unknown);
    EXPECT_EQ(table.material(unknown).color, glm::vec4(1.0f));
    EXPECT_EQ(table.find("Missing"), nullptr);
    EXPECT_EQ(table.material(60000).color, glm::vec4(1.0f)) << "out of range reads the default";

    const MaterialId id = table.idOf("Red");
    EXPECT_EQ(table.material(id).color, red.color);
    // The texture is reached in two steps, from material id to texture id and from there to its
    // name.
    EXPECT_EQ(table.textureName(table.textureOf(id)), "Stripes");

    // Defining a name later makes renderers that already hold its id see it.
    table.set("Missing", red);
    EXPECT_EQ(table.material(unknown).color, red.color);
    EXPECT_NE(table.find("Missing"), nullptr);
}

TEST(Meshes, ParseComputesNormalsAndBounds) {
    const auto json = nlohmann::json::parse(R"({
        "positions": [0, 0, 0,  1, 0, 0,  0, 0, 1],
        "indices": [0, 2, 1]
    })");
    MeshData mesh;
    std::string error;
    ASSERT_TRUE(parseMesh(json, mesh, error)) << error;
    ASSERT_EQ(mesh.vertices.size(), 3u);
    // cross((0,0,1), (1,0,0)) points up.
    EXPECT_NEAR(mesh.vertices[0].normal.y, 1.0f, 1e-6f);
    // Extents are half sizes. The points span 0 to 1 in x and z and are flat in y, so both centre
    // and extents come to (0.5, 0, 0.5).
    EXPECT_EQ(mesh.bounds.center, glm::vec3(0.5f, 0.0f, 0.5f));
    EXPECT_EQ(mesh.bounds.extents, glm::vec3(0.5f, 0.0f, 0.5f));
}

TEST(Meshes, MalformedMeshesAreRefused) {
    // After the index that is out of range come a negative index, an index count and a position
    // count that do not divide by 3, a text among the positions, empty lists, missing positions,
    // one uv pair and then one normal for three vertices, and a root that is not an object.
    const char* cases[] = {
        R"({"positions": [0, 0, 0, 1, 0, 0, 0, 0, 1], "indices": [0, 1, 3]})",  // out of range
        R"({"positions": [0, 0, 0, 1, 0, 0, 0, 0, 1], "indices": [0, 1, -1]})",
        R"({"positions": [0, 0, 0, 1, 0, 0, 0, 0, 1], "indices": [0, 1]})",
        R"({"positions": [0, 0, 0, 1, 0], "indices": [0, 0, 0]})",
        R"({"positions": [0, 0, 0, 1, 0, 0, 0, 0, "x"], "indices": [0, 1, 2]})",
        R"({"positions": [], "indices": []})",
        R"({"indices": [0, 1, 2]})",
        R"({"positions": [0, 0, 0, 1, 0, 0, 0, 0, 1], "indices": [0, 1, 2], "uvs": [0, 0]})",
        R"({"positions": [0, 0, 0, 1, 0, 0, 0, 0, 1], "indices": [0, 1, 2], "normals": [0, 1, 0]})",
        R"([1, 2, 3])",
    };
    for (const char* text : cases) {
        // Both are made afresh for each case, so a message left by an earlier one cannot satisfy
        // the check for a non-empty error.
        MeshData mesh;
        std::string error;
        EXPECT_FALSE(parseMesh(nlohmann::json::parse(text), mesh, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Meshes, ClosedPrimitivesFaceOutwardsInsideTheirBounds) {
    for (MeshShape shape :
         {MeshShape::Box, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cylinder}) {
        const MeshData mesh = makePrimitive(shape);
        const Bounds bounds = primitiveBounds(shape);
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
            ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
            // Capsule vertices are stored unstretched; capSign tells which way the shift along y
            // goes. The shift has to be applied before testing, or the triangles would not be
            // where the bounds expect them.
            const auto at = [&](std::size_t k) {
                const Vertex& v = mesh.vertices[mesh.indices[i + k]];
                return v.position + glm::vec3(0, v.capSign * kCapsuleStretch, 0);
            };
            const glm::vec3 facing = glm::cross(at(1) - at(0), at(2) - at(0));
            const glm::vec3 centroid = (at(0) + at(1) + at(2)) / 3.0f;
            // The cross product of such a triangle is almost zero, so its direction is only
            // rounding noise.
            if (glm::length(facing) < 1e-7f) continue;  // a sliver at a pole
            // These shapes surround the origin, so an outward normal points the same way as the
            // triangle's centroid and the dot product is positive. Swapping two indices would turn
            // it negative.
            EXPECT_GT(glm::dot(facing, centroid), 0.0f) << "shape " << static_cast<int>(shape);
        }
        for (const Vertex& v : mesh.vertices) {
            const glm::vec3 p = v.position + glm::vec3(0, v.capSign * kCapsuleStretch, 0);
            EXPECT_TRUE(
                glm::all(glm::lessThanEqual(glm::abs(p - bounds.center), bounds.extents + 1e-5f)));
        }
    }
}

TEST(Meshes, LibraryServesPrimitivesAndFallsBackToABox) {
    MeshLibrary library;
    EXPECT_EQ(library.size(), static_cast<std::size_t>(kPrimitiveCount));
    // An unknown name yields the box's id, so drawing can go on, whereas an unknown id yields null
    // and has to be checked by the caller.
    EXPECT_EQ(library.idOf("NoSuchMesh"), primitiveMesh(MeshShape::Box));
    EXPECT_EQ(library.mesh(9999), nullptr);
    const MeshId made = library.add("Made", makePrimitive(MeshShape::Quad));
    EXPECT_EQ(library.idOf("Made"), made);
    // Adding under a taken name replaces the mesh but keeps its id, so ids already handed out stay
    // good. The revision reads 1 after these two adds.
    EXPECT_EQ(library.add("Made", makePrimitive(MeshShape::Disc)), made);
    EXPECT_EQ(library.mesh(made)->revision, 1u);
}

}  // namespace
}  // namespace render
