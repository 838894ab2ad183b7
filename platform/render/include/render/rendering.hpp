#pragma once

namespace engine {
class Device;
}

namespace render {

// Registers the drawable component types and their scene-data fields and adds the particle
// system: MeshRenderer (shape by name: "Box", "Sphere", "Capsule", "Cylinder", "Plane",
// "Quad", "Disc", "Custom"; mesh, material, color, transparent, castShadow, textureOffset),
// SkeletonRenderer (material, shirtMaterial, trousersMaterial, shoesMaterial, color,
// thickness, castShadow), ParticleEmitter (every public setting; methods "Play", "Stop") and
// SceneLighting. Call once at device set-up, after installCameras.
void installRendering(engine::Device& device);

}  // namespace render
