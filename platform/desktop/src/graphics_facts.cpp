/*
 * Asks the current OpenGL context for its video memory and version, and turns them into the
 * megabytes and shader level the engine uses. Memory comes from vendor extensions, each checked
 * for before its query.
 */
#include "graphics_facts.hpp"

#include <string_view>

#include "gl.hpp"

namespace desktop {

namespace {
// Video memory in kilobytes as two vendors' extensions report it.
constexpr GLenum kNvidiaDedicatedMemory = 0x9047;  // GL_NVX_gpu_memory_info
constexpr GLenum kAmdTextureFreeMemory = 0x87FC;   // GL_ATI_meminfo (free, first of four)
constexpr int kKilobytesPerMegabyte = 1024;

// Core profiles list extensions one by one through glGetStringi; whole names are compared, so a
// longer name sharing the prefix does not match.
bool hasExtension(std::string_view wanted) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name =
            reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr && wanted == name) return true;
    }
    return false;
}

int videoMemoryMB() {
    // Room for four values, because the ATI query writes four; only the first is used, and it
    // stays 0 without either extension.
    GLint kilobytes[4] = {0, 0, 0, 0};
    if (hasExtension("GL_NVX_gpu_memory_info"))
        glGetIntegerv(kNvidiaDedicatedMemory, kilobytes);
    else if (hasExtension("GL_ATI_meminfo"))
        glGetIntegerv(kAmdTextureFreeMemory, kilobytes);
    // For example, 8388608 KB gives 8192 MB.
    return kilobytes[0] > 0 ? kilobytes[0] / kKilobytesPerMegabyte : 0;
}
}  // namespace

int shaderLevelOf(int major, int minor) {
    if (major > 4 || (major == 4 && minor >= 3)) return 50;
    if (major == 4) return 46;
    if (major == 3 && minor >= 3) return 35;
    return 30;
}

GraphicsFacts readGraphicsFacts() {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return {videoMemoryMB(), shaderLevelOf(major, minor)};
}

}  // namespace desktop
