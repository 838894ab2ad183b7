/*
 * Makes the render components known to a device's registry under the names that scene data uses,
 * and gives mesh shapes a text form. installRendering ties each component name to its member
 * pointers, and the FieldCodec specialisation turns a shape name into a MeshShape by its place in
 * kShapeNames. The codec works in two steps, check and then apply, both resting on findShape. The
 * call also adds the ParticleSystem to the device, so it both registers types and changes what the
 * device runs.
 */
#include "render/rendering.hpp"

#include <array>
#include <string_view>

#include "engine/device.hpp"
#include "engine/field_codec.hpp"
#include "engine/registry.hpp"
#include "render/lighting.hpp"
#include "render/mesh.hpp"
#include "render/mesh_renderer.hpp"
#include "render/particles.hpp"
#include "render/skeleton_renderer.hpp"

namespace render {
namespace {

// A name's index is its enum value, so the order must match MeshShape: "Capsule" stands at index 2
// and is stored as the enumerator with value 2. A reordering on one side alone would load the
// wrong shapes without an error.
constexpr std::array<std::string_view, kPrimitiveCount + 1> kShapeNames{
    "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad", "Disc", "Custom"};

// Returns a pointer into kShapeNames rather than a copy, because apply subtracts the array's start
// from it to get the index. The match is exact and case-sensitive, so "box" gives null, as does a
// value that is not a string.
const std::string_view* findShape(const nlohmann::json& j) {
    if (!j.is_string()) return nullptr;
    for (const std::string_view& name : kShapeNames)
        if (name == j.get_ref<const std::string&>()) return &name;
    return nullptr;
}

}  // namespace
}  // namespace render

// Shapes are written by name in scene data.
template <>
struct engine::FieldCodec<render::MeshShape> {
    // The text completes a message about what was expected, so its list of names has to be kept in
    // step with kShapeNames by hand.
    static std::string check(const nlohmann::json& j, const LoadContext&) {
        return render::findShape(j)
                   ? ""
                   : "a shape (Box, Sphere, Capsule, Cylinder, Plane, Quad, Disc or Custom)";
    }
    // Needs a value that check has accepted: the pointer from findShape is used without a null
    // test. "Sphere" is found one element past the start, so the difference is 1.
    static void apply(render::MeshShape& shape, const nlohmann::json& j, const LoadContext&) {
        shape = static_cast<render::MeshShape>(render::findShape(j) - render::kShapeNames.data());
    }
};

namespace render {

// The quoted names are independent of the C++ members: renaming a member is harmless to scene
// data, while changing a string breaks the scenes that use it.
void installRendering(engine::Device& device) {
    engine::Registry& registry = device.registry();
    registry.add<MeshRenderer>("MeshRenderer")
        .field("shape", &MeshRenderer::shape)
        .field("mesh", &MeshRenderer::mesh)
        .field("material", &MeshRenderer::material)
        .field("color", &MeshRenderer::color)
        .field("transparent", &MeshRenderer::transparent)
        .field("castShadow", &MeshRenderer::castShadow)
        .field("textureOffset", &MeshRenderer::textureOffset);
    registry.add<SkeletonRenderer>("SkeletonRenderer")
        .field("material", &SkeletonRenderer::material)
        .field("shirtMaterial", &SkeletonRenderer::shirtMaterial)
        .field("trousersMaterial", &SkeletonRenderer::trousersMaterial)
        .field("shoesMaterial", &SkeletonRenderer::shoesMaterial)
        .field("color", &SkeletonRenderer::color)
        .field("thickness", &SkeletonRenderer::thickness)
        .field("castShadow", &SkeletonRenderer::castShadow)
        .field("faceMaterial", &SkeletonRenderer::faceMaterial)
        .field("eyesClosed", &SkeletonRenderer::eyesClosed)
        .field("crowd", &SkeletonRenderer::crowd);
    registry.add<ParticleEmitter>("ParticleEmitter")
        .field("playOnAwake", &ParticleEmitter::playOnAwake)
        .field("playOnEnable", &ParticleEmitter::playOnEnable)
        .field("loop", &ParticleEmitter::loop)
        .field("destroyWhenDone", &ParticleEmitter::destroyWhenDone)
        .field("worldSpace", &ParticleEmitter::worldSpace)
        .field("duration", &ParticleEmitter::duration)
        .field("burst", &ParticleEmitter::burst)
        .field("rate", &ParticleEmitter::rate)
        .field("maxParticles", &ParticleEmitter::maxParticles)
        .field("lifetime", &ParticleEmitter::lifetime)
        .field("lifetimeSpread", &ParticleEmitter::lifetimeSpread)
        .field("speed", &ParticleEmitter::speed)
        .field("speedSpread", &ParticleEmitter::speedSpread)
        .field("direction", &ParticleEmitter::direction)
        .field("coneAngle", &ParticleEmitter::coneAngle)
        .field("gravity", &ParticleEmitter::gravity)
        .field("drag", &ParticleEmitter::drag)
        .field("size", &ParticleEmitter::size)
        .field("endSize", &ParticleEmitter::endSize)
        .field("color", &ParticleEmitter::color)
        .field("endColor", &ParticleEmitter::endColor)
        .field("texture", &ParticleEmitter::texture)
        .method("Play", &ParticleEmitter::play)
        .method("Stop", &ParticleEmitter::stop);
    registry.add<SceneLighting>("SceneLighting")
        .field("sunDirection", &SceneLighting::sunDirection)
        .field("sunColor", &SceneLighting::sunColor)
        .field("sunIntensity", &SceneLighting::sunIntensity)
        .field("skyAmbient", &SceneLighting::skyAmbient)
        .field("groundAmbient", &SceneLighting::groundAmbient)
        .field("backgroundColor", &SceneLighting::backgroundColor)
        .field("fog", &SceneLighting::fog)
        .field("fogColor", &SceneLighting::fogColor)
        .field("fogStart", &SceneLighting::fogStart)
        .field("fogEnd", &SceneLighting::fogEnd)
        .field("shadowGroundHeight", &SceneLighting::shadowGroundHeight)
        .field("shadowOpacity", &SceneLighting::shadowOpacity);
    // Of the four component types, particles are the one for which a system is added here.
    device.addSystem<ParticleSystem>(device);
}

}  // namespace render
