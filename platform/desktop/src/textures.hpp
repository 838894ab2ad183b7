#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <spdlog/logger.h>

#include "gl.hpp"

namespace desktop {

// GL textures made by name on first use (makeTexturePixels); an unknown name reads as white
// and is logged once. Owns its textures; needs the GL context current when used and destroyed.
class TextureCache {
  public:
    explicit TextureCache(spdlog::logger& log) : log_(log) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    GLuint get(std::string_view name);  // empty name: white

  private:
    GLuint make(std::string_view name);

    spdlog::logger& log_;
    std::unordered_map<std::string, GLuint> textures_;  // unknown names share white's
    std::vector<GLuint> owned_;
};

}  // namespace desktop
