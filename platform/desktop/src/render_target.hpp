#pragma once

#include <cstdint>
#include <vector>

#include "gl.hpp"

namespace desktop {

// The off-screen picture a frame is drawn into: colour and depth, multisampled when asked and
// resolved into a plain colour buffer that screenshots read and the window shows. Drawing off
// screen keeps screenshots exact even for a hidden window. Needs the GL context current.
class RenderTarget {
  public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // (Re)creates the buffers when the size or sample count changed; false when the driver
    // refuses the framebuffer (the caller then falls back to fewer samples).
    bool ensure(int width, int height, int samples);
    // Binds the framebuffer to draw the frame into.
    void bindForDrawing() const;
    // Resolves the samples into the plain colour buffer (nothing without multisampling).
    void resolve() const;
    // Copies the resolved picture into the window's framebuffer, scaled to its size.
    void blitToWindow(int windowWidth, int windowHeight) const;
    // Copies the resolved picture into `other`, scaled to its size; `other` may not be
    // multisampled (GL refuses to blit into samples).
    void blitInto(const RenderTarget& other) const;
    // The resolved picture as RGBA rows, bottom row first.
    bool readPixels(std::vector<std::uint8_t>& rgba) const;

    int width() const { return width_; }
    int height() const { return height_; }

  private:
    void release();
    void blit(GLuint framebuffer, int width, int height) const;

    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
    GLuint drawFramebuffer_ = 0;  // multisampled, or the resolved one itself
    GLuint resolvedFramebuffer_ = 0;
    GLuint colour_ = 0;  // resolved colour
    GLuint multisampledColour_ = 0;
    GLuint depth_ = 0;
};

}  // namespace desktop
