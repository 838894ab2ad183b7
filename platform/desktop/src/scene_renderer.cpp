/*
 * Turns a draw list and its batches into instanced OpenGL draws with a single shader program. init
 * has to succeed before draw, as it links the program, looks up the uniforms and creates the mesh
 * store. draw clears the target, sends the lighting and all instances once, then walks the batches
 * in the order given, changing depth and blend state only when the pass changes. The caller
 * chooses the framebuffer, and the batch order decides how blended pictures overlap.
 */
#include "scene_renderer.hpp"

#include <glm/gtc/type_ptr.hpp>

namespace desktop {

namespace {

// Locations 0 to 3 describe the mesh vertex and 4 to 9 the instance. The three rows form an affine
// transform: local.w is 1, so each row's fourth component is the translation. i_params.x shifts
// vertices along local y by their cap sign before the transform, so with 0.5 a vertex of sign 1
// rises by 0.5, one of sign -1 sinks by 0.5 and one of sign 0 stays. i_params.y switches lighting.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in float a_capSign;
layout(location = 4) in vec4 i_row0;
layout(location = 5) in vec4 i_row1;
layout(location = 6) in vec4 i_row2;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_uv;
layout(location = 9) in vec4 i_params;
uniform mat4 u_viewProjection;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out float v_lit;
void main() {
    vec4 local = vec4(a_position + vec3(0.0, a_capSign * i_params.x, 0.0), 1.0);
    vec3 world = vec3(dot(i_row0, local), dot(i_row1, local), dot(i_row2, local));
    v_normal = vec3(dot(i_row0.xyz, a_normal), dot(i_row1.xyz, a_normal), dot(i_row2.xyz, a_normal));
    v_world = world;
    v_uv = a_uv * i_uv.xy + i_uv.zw;
    v_color = i_color;
    v_lit = i_params.y;
    gl_Position = u_viewProjection * vec4(world, 1.0);
}
)";

// Ambient light blends by the normal's y: 1 takes the sky colour, -1 the ground colour, 0 half of
// each. The sun term is 1 facing the sun, about 0.17 at a right angle and 0 once the dot product
// reaches -0.2. Fog grows linearly with distance from the camera: with a range of 10 to 30, a
// point at 20 is half fogged. Unlit instances skip the light but still get fog.
constexpr const char* kFragmentShader = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in float v_lit;
uniform sampler2D u_texture;
uniform vec3 u_cameraPosition;
uniform vec3 u_toSun;
uniform vec3 u_sunColor;
uniform vec3 u_skyAmbient;
uniform vec3 u_groundAmbient;
uniform vec3 u_fogColor;
uniform vec3 u_fogRange;  // start, end, 1 when fog is on
out vec4 fragColor;
void main() {
    vec4 base = texture(u_texture, v_uv) * v_color;
    vec3 color = base.rgb;
    if (v_lit > 0.5) {
        vec3 n = normalize(v_normal);
        vec3 ambient = mix(u_groundAmbient, u_skyAmbient, n.y * 0.5 + 0.5);
        // Light wraps a little past the terminator: softer, toy-like shading.
        float sun = clamp((dot(n, u_toSun) + 0.2) / 1.2, 0.0, 1.0);
        color = base.rgb * (ambient + u_sunColor * sun);
    }
    float distance = length(v_world - u_cameraPosition);
    float fog = u_fogRange.z * clamp((distance - u_fogRange.x) / (u_fogRange.y - u_fogRange.x), 0.0, 1.0);
    fragColor = vec4(mix(color, u_fogColor, fog), base.a);
}
)";

// Tells which meshes are drawn from both sides. Besides the three flat primitives, this covers
// every id from kPrimitiveCount up, so meshes beyond the built-in ones are not culled.
bool isFlat(render::MeshId mesh) {
    using render::MeshShape;
    return mesh == render::primitiveMesh(MeshShape::Plane) ||
           mesh == render::primitiveMesh(MeshShape::Quad) ||
           mesh == render::primitiveMesh(MeshShape::Disc) || mesh >= render::kPrimitiveCount;
}

}  // namespace

SceneRenderer::SceneRenderer(spdlog::logger& log) : textures_(log) {}

SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::init(std::string& error) {
    // Uniform locations exist only once the program is linked. On failure meshes_ stays empty, and
    // draw dereferences it for a list with batches.
    if (!program_.build(kDesktopShaderHeader, kVertexShader, kFragmentShader, error)) return false;
    viewProjection_ = program_.uniform("u_viewProjection");
    cameraPosition_ = program_.uniform("u_cameraPosition");
    toSun_ = program_.uniform("u_toSun");
    sunColor_ = program_.uniform("u_sunColor");
    skyAmbient_ = program_.uniform("u_skyAmbient");
    groundAmbient_ = program_.uniform("u_groundAmbient");
    fogColor_ = program_.uniform("u_fogColor");
    fogRange_ = program_.uniform("u_fogRange");
    texture_ = program_.uniform("u_texture");
    meshes_ = std::make_unique<GpuMeshes>();
    return true;
}

// Needs the program in use, since glUniform calls write to the current program.
void SceneRenderer::setLighting(const render::DrawList& list) {
    const render::Lighting& l = list.lighting;
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(list.viewProjection));
    glUniform3fv(cameraPosition_, 1, glm::value_ptr(list.view.position));
    // The shader wants the direction towards the light: a sun shining along (0, -1, 0) becomes (0,
    // 1, 0).
    const glm::vec3 toSun = -l.sunDirection;
    glUniform3fv(toSun_, 1, glm::value_ptr(toSun));
    const glm::vec3 sun = l.sunColor * l.sunIntensity;
    glUniform3fv(sunColor_, 1, glm::value_ptr(sun));
    glUniform3fv(skyAmbient_, 1, glm::value_ptr(l.skyAmbient));
    glUniform3fv(groundAmbient_, 1, glm::value_ptr(l.groundAmbient));
    glUniform3fv(fogColor_, 1, glm::value_ptr(l.fogColor));
    glUniform3f(fogRange_, l.fogStart, l.fogEnd, l.fog ? 1.0f : 0.0f);
    // Texture unit 0, the one draw activates before binding textures.
    glUniform1i(texture_, 0);
}

void SceneRenderer::setPassState(render::Pass pass) {
    glEnable(GL_DEPTH_TEST);
    if (pass == render::Pass::Opaque) {
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_POLYGON_OFFSET_FILL);
        return;
    }
    // Shadows and blended meshes are still hidden by nearer opaque ones, but write no depth
    // themselves, so they cannot hide what is drawn after them.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Colour blends by alpha; the target's alpha stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (pass == render::Pass::Shadow) {
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Negative offsets pull shadows towards the viewer, so they win the depth test against the
        // surface they lie on instead of flickering with it.
        glPolygonOffset(-1.0f, -4.0f);
    } else {
        glDepthFunc(GL_LESS);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
}

SceneStats SceneRenderer::draw(const render::DrawList& list, const render::FrameBatches& batches,
                               const render::MeshLibrary& meshes,
                               const render::MaterialTable& materials, int width, int height) {
    SceneStats stats;
    glViewport(0, 0, width, height);
    const glm::vec4& background = list.lighting.backgroundColor;
    glClearColor(background.x, background.y, background.z, 1.0f);
    // glClear obeys the depth mask, so with writes off the old depth would survive. Clearing comes
    // before the empty check, so a list without batches still shows its background.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (batches.batches.empty()) return stats;

    program_.use();
    setLighting(list);
    meshes_->uploadInstances(batches.instances);
    glActiveTexture(GL_TEXTURE0);
    // Front faces wind clockwise on screen: the scene is left-handed.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    bool havePass = false;
    render::Pass current = render::Pass::Opaque;
    for (const render::Batch& batch : batches.batches) {
        // The first batch always sets the state, even when its pass equals the initial value of
        // current.
        if (!havePass || batch.pass != current) {
            setPassState(batch.pass);
            current = batch.pass;
            havePass = true;
        }
        // The instanced draw call takes no first instance, so the batch's start in the instance
        // buffer goes through bind. A mesh without indices is skipped and not counted.
        const GLsizei indexCount = meshes_->bind(meshes, batch.mesh, batch.first);
        if (indexCount == 0) continue;
        // Set for each batch, because culling depends on the mesh as well as the pass.
        if (isFlat(batch.mesh) || batch.pass == render::Pass::Shadow)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glBindTexture(GL_TEXTURE_2D, textures_.get(materials.textureName(batch.texture)));
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.count));
        ++stats.drawCalls;
        stats.instances += static_cast<int>(batch.count);
    }
    // Leaves depth writes on and the other switches off, so the next drawing code does not inherit
    // the last pass's state.
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_DEPTH_TEST);
    return stats;
}

}  // namespace desktop
