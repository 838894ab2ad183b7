/*
 * Checks what happens to colliders, bodies and scene meshes that come from data files in the
 * tests' data directory. Good templates are instantiated and their fields read back from the
 * components, from the physics world and from the motion that follows. A file with a bad field
 * yields no template and no object, while a size that merely makes no shape still gives an object,
 * only without its collider in the world. Errors are read from the returned text or from the
 * device's log.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/data_files.hpp"
#include "physics_scene/collider.hpp"
#include "physics_scene/physics_system.hpp"
#include "physics_scene/rigidbody.hpp"
#include "physics_scene/shape_colliders.hpp"
#include "scene_fixture.hpp"

namespace physics {
namespace {

class SceneData : public testing::SceneTest {};

TEST_F(SceneData, TemplateFieldsReachTheComponents) {
    engine::GameObject* crate = device.instantiate("Crate", {0, 3, 0});
    ASSERT_NE(crate, nullptr);
    auto* rb = crate->getComponent<Rigidbody>();
    auto* box = crate->getComponent<BoxCollider>();
    ASSERT_NE(rb, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(rb->mass(), 3.0f);
    EXPECT_FALSE(rb->useGravity());
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_EQ(box->size(), glm::vec3(1, 2, 1));
    // This asks the world itself, by the collider's id, so it shows that the object's layer went
    // past the component.
    EXPECT_EQ(physics.world().colliderLayer(box->id()), 8);

    auto* sensor = crate->transform().find("Sensor")->gameObject().getComponent<SphereCollider>();
    ASSERT_NE(sensor, nullptr);
    EXPECT_TRUE(sensor->isTrigger());
    EXPECT_EQ(sensor->radius(), 2.0f);
    // The sensor is on a child object, yet it belongs to the crate's body.
    EXPECT_EQ(sensor->attachedRigidbody(), rb);
    auto* handle = crate->transform().find("Handle")->gameObject().getComponent<CapsuleCollider>();
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(handle->enabled());
    EXPECT_EQ(handle->direction(), CapsuleDirection::X);

    frames(50);  // one second at the velocity from the file, without gravity
    EXPECT_NEAR(crate->transform().position().x, 1.0f, 0.02f);
    EXPECT_NEAR(crate->transform().position().y, 3.0f, 1e-3f);
}

TEST_F(SceneData, SceneMeshesAreGroundForRaysAndBodies) {
    ASSERT_TRUE(device.scenes().loadScene("Yard").isOk());
    frames();
    const auto down = physics.raycast({3, 5, 3}, {0, -1, 0});
    ASSERT_TRUE(down.has_value());
    // The ray starts at y = 5 and travels 5 units, so the mesh is met at y = 0.
    EXPECT_EQ(down->gameObject->name(), "Ground");
    EXPECT_NEAR(down->distance, 5.0f, 1e-3f);
    EXPECT_NE(dynamic_cast<MeshCollider*>(down->collider), nullptr);
}

// The template name is also the stem of its file name, and both it and the field must appear in
// the error text.
struct BadFile {
    const char* templateName;
    const char* field;
};

class BadFields : public SceneData, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFields, AreRefusedNamingTheFileAndField) {
    std::string error;
    // Loading the template directly gives the error text. Instantiating it below goes through the
    // same refusal but returns null and writes to the log.
    EXPECT_EQ(device.data().templ(GetParam().templateName, error), nullptr);
    EXPECT_NE(error.find(std::string(GetParam().templateName) + ".json"), std::string::npos)
        << error;
    EXPECT_NE(error.find(GetParam().field), std::string::npos) << error;
    EXPECT_EQ(device.instantiate(GetParam().templateName), nullptr);
    EXPECT_TRUE(logged("Cannot instantiate"));
}

// In the last case the key itself is unknown; the test expects it to be refused and named like the
// others.
INSTANTIATE_TEST_SUITE_P(Files, BadFields,
                         ::testing::Values(BadFile{"BadRadius", "radius"},
                                           BadFile{"BadDirection", "direction"},
                                           BadFile{"BadMesh", "mesh"},
                                           BadFile{"BadRagdollMode", "mode"},
                                           BadFile{"UnknownField", "sizes"}),
                         [](const ::testing::TestParamInfo<BadFile>& param) {
                             return std::string(param.param.templateName);
                         });

TEST_F(SceneData, ASizeThatMakesNoShapeLeavesTheColliderOutWithALogLine) {
    engine::GameObject* odd = device.instantiate("NegativeRadius", {0, 0, 0});
    ASSERT_NE(odd, nullptr);
    EXPECT_TRUE(logged("left out of the physics"));
    EXPECT_TRUE(logged("sphere radius must be above 0"));
    // The probe sits at the same place as the odd object. A query that finds exactly one collider
    // there shows that the odd one never entered the world.
    ball("probe", {0, 0, 0});
    frames(3);
    EXPECT_TRUE(physics.overlapSphere({0, 0, 0}, 5.0f, kAllLayers).size() == 1u);
    // An object whose collider was left out must also go through destruction, which the next frame
    // carries out.
    device.destroy(*odd);
    frames();
}

}  // namespace
}  // namespace physics
