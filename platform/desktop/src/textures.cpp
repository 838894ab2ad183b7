/*
 * Creates GL textures on demand and remembers them by name. get answers from the map or calls
 * make, which uploads the pixels and builds mipmaps. Several names can share white's id, so
 * deletion goes by owned_, which lists each created texture once.
 */
#include "textures.hpp"

#include "texture_pixels.hpp"

namespace desktop {

TextureCache::~TextureCache() {
    if (!owned_.empty()) glDeleteTextures(static_cast<GLsizei>(owned_.size()), owned_.data());
}

GLuint TextureCache::get(std::string_view name) {
    if (name.empty()) name = "White";
    if (auto it = textures_.find(std::string(name)); it != textures_.end()) return it->second;
    // For an unknown name, make calls get("White") and may add that entry first. Storing the
    // fallback under the unknown name keeps the warning from repeating.
    const GLuint texture = make(name);
    textures_.emplace(std::string(name), texture);
    return texture;
}

GLuint TextureCache::make(std::string_view name) {
    TexturePixels pixels;
    if (!makeTexturePixels(name, pixels)) {
        log_.warn("Unknown texture '{}': drawn white", name);
        return get("White");
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    owned_.push_back(texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width, pixels.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.rgba.data());
    const GLint wrap = pixels.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // This filter samples mipmaps, so the chain must be generated after the upload or the texture
    // is incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glGenerateMipmap(GL_TEXTURE_2D);
    return texture;
}

}  // namespace desktop
