#pragma once

#include <string>
#include <string_view>

#include "gl.hpp"

namespace desktop {

// The first lines of every shader: GLSL 3.30 core on a desktop; the same bodies compile as
// GLSL ES 3.00 after "#version 300 es" and a default precision.
constexpr std::string_view kDesktopShaderHeader = "#version 330 core\n";
constexpr std::string_view kEmbeddedShaderHeader = "#version 300 es\nprecision mediump float;\n";

// A linked vertex + fragment program. Compilation failures carry the driver's log.
class ShaderProgram {
  public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // False with `error` set when a stage does not compile or the program does not link.
    bool build(std::string_view header, std::string_view vertexBody, std::string_view fragmentBody,
               std::string& error);
    GLuint id() const { return program_; }
    GLint uniform(const char* name) const;
    void use() const;

  private:
    GLuint program_ = 0;
};

}  // namespace desktop
