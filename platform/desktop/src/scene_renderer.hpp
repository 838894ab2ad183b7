#pragma once

#include <memory>
#include <string>

#include <spdlog/logger.h>

#include "gpu_meshes.hpp"
#include "render/draw_list.hpp"
#include "shader_program.hpp"
#include "textures.hpp"

namespace desktop {

struct SceneStats {
    int drawCalls = 0;
    int instances = 0;
};

// Draws a packed draw list: the background, opaque meshes, blob shadows, then blended meshes
// and billboards, all lit by the list's sun and sky and faded into its fog. Needs the GL
// context current for its whole life.
class SceneRenderer {
  public:
    explicit SceneRenderer(spdlog::logger& log);
    ~SceneRenderer();

    bool init(std::string& error);
    // Draws into the bound framebuffer, `width` x `height` pixels.
    SceneStats draw(const render::DrawList& list, const render::FrameBatches& batches,
                    const render::MeshLibrary& meshes, const render::MaterialTable& materials,
                    int width, int height);
    TextureCache& textures() { return textures_; }

  private:
    void setPassState(render::Pass pass);
    void setLighting(const render::DrawList& list);

    ShaderProgram program_;
    TextureCache textures_;
    std::unique_ptr<GpuMeshes> meshes_;
    GLint viewProjection_ = -1;
    GLint cameraPosition_ = -1;
    GLint toSun_ = -1;
    GLint sunColor_ = -1;
    GLint skyAmbient_ = -1;
    GLint groundAmbient_ = -1;
    GLint fogColor_ = -1;
    GLint fogRange_ = -1;
    GLint texture_ = -1;
};

}  // namespace desktop
