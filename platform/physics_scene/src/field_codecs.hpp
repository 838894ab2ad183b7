#pragma once

// How the physics components' own field types are read from scene and template files.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/field_codec.hpp"
#include "physics/ragdoll.hpp"
#include "physics_scene/shape_colliders.hpp"

namespace engine {

// "X", "Y" or "Z".
template <>
struct FieldCodec<physics::CapsuleDirection> {
    static std::string check(const nlohmann::json& j, const LoadContext&) {
        return detail::expect(j == "X" || j == "Y" || j == "Z", "\"X\", \"Y\" or \"Z\"");
    }
    static void apply(physics::CapsuleDirection& f, const nlohmann::json& j, const LoadContext&) {
        f = j == "X"   ? physics::CapsuleDirection::X
            : j == "Z" ? physics::CapsuleDirection::Z
                       : physics::CapsuleDirection::Y;
    }
};

// "active", "kinematic" or "disabled".
template <>
struct FieldCodec<physics::RagdollMode> {
    static std::string check(const nlohmann::json& j, const LoadContext&) {
        return detail::expect(j == "active" || j == "kinematic" || j == "disabled",
                              "\"active\", \"kinematic\" or \"disabled\"");
    }
    static void apply(physics::RagdollMode& f, const nlohmann::json& j, const LoadContext&) {
        f = j == "active"     ? physics::RagdollMode::Active
            : j == "disabled" ? physics::RagdollMode::Disabled
                              : physics::RagdollMode::Kinematic;
    }
};

// {"vertices": [[x, y, z], ...], "triangles": [i, j, k, ...]}, every index naming a vertex.
template <>
struct FieldCodec<physics::MeshData> {
    static std::string check(const nlohmann::json& j, const LoadContext& ctx);
    static void apply(physics::MeshData& f, const nlohmann::json& j, const LoadContext& ctx);
};

}  // namespace engine
