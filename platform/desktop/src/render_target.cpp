/*
 * Keeps one or two OpenGL framebuffers for drawing a frame off screen and copying it onwards. A
 * frame goes through ensure, bindForDrawing, the drawing itself and resolve, and then a blit or
 * readPixels, which both read the resolved buffer. Without multisampling the draw and resolved
 * framebuffers are one object and resolve has nothing to do. The copying methods do not restore
 * the earlier binding: they leave framebuffer 0 bound.
 */
#include "render_target.hpp"

#include <algorithm>

namespace desktop {

RenderTarget::~RenderTarget() {
    release();
}

void RenderTarget::release() {
    if (resolvedFramebuffer_) glDeleteFramebuffers(1, &resolvedFramebuffer_);
    // Without multisampling both members hold the same name, which must be deleted only once. All
    // names are zeroed below, so release can be called again without effect.
    if (drawFramebuffer_ && drawFramebuffer_ != resolvedFramebuffer_)
        glDeleteFramebuffers(1, &drawFramebuffer_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (multisampledColour_) glDeleteRenderbuffers(1, &multisampledColour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    drawFramebuffer_ = resolvedFramebuffer_ = colour_ = multisampledColour_ = depth_ = 0;
    width_ = height_ = samples_ = 0;
}

bool RenderTarget::ensure(int width, int height, int samples) {
    // Clamped before the comparison, so repeated calls with 0 x 0 match the stored 1 x 1 and do
    // not rebuild the buffers.
    width = std::max(width, 1);
    height = std::max(height, 1);
    samples = std::max(samples, 0);
    if (width == width_ && height == height_ && samples == samples_ && drawFramebuffer_)
        return true;
    release();
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &resolvedFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolvedFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);

    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    if (samples > 0) {
        // Depth needs the same sample count as the colour buffer beside it, or the framebuffer is
        // incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width,
                                         height);
        glGenRenderbuffers(1, &multisampledColour_);
        glBindRenderbuffer(GL_RENDERBUFFER, multisampledColour_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glGenFramebuffers(1, &drawFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  multisampledColour_);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        drawFramebuffer_ = resolvedFramebuffer_;
    }
    // Lands on the draw framebuffer in both cases, since that is the one bound last.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!complete) {
        // Also resets the stored size, so a later call with the same arguments tries again instead
        // of returning early.
        release();
        return false;
    }
    width_ = width;
    height_ = height;
    samples_ = samples;
    return true;
}

void RenderTarget::bindForDrawing() const {
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
}

void RenderTarget::resolve() const {
    if (drawFramebuffer_ == resolvedFramebuffer_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolvedFramebuffer_);
    // Both rectangles are the same size because GL cannot scale while it resolves samples. Depth
    // is not copied.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::blit(GLuint framebuffer, int width, int height) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolvedFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // Equal sizes copy pixel for pixel; going from 640 x 360 to 1280 x 720 is smoothed linearly.
    const GLenum filter = width == width_ && height == height_ ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::blitToWindow(int windowWidth, int windowHeight) const {
    blit(0, windowWidth, windowHeight);
}

void RenderTarget::blitInto(const RenderTarget& other) const {
    blit(other.resolvedFramebuffer_, other.width_, other.height_);
}

bool RenderTarget::readPixels(std::vector<std::uint8_t>& rgba) const {
    if (!resolvedFramebuffer_) return false;
    // Four bytes per pixel: a 2 x 3 picture takes 24. Older GL errors are then drained, so the
    // final check speaks only for this read.
    rgba.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolvedFramebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace desktop
