/*
 * Compiles a vertex and a fragment shader and links them into one OpenGL program. build puts the
 * same header in front of both bodies and reports the driver's log through error; uniform and use
 * work on the program from the last successful build.
 */
#include "shader_program.hpp"

#include <vector>

namespace desktop {

namespace {

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the closing zero and is 0 without a log. At least one zeroed
    // character is kept, so the result is then an empty string.
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return std::string(log.data());
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    glGetProgramInfoLog(program, length, nullptr, log.data());
    return std::string(log.data());
}

GLuint compile(GLenum stage, std::string_view header, std::string_view body, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    // The header goes first because GLSL wants #version ahead of all other code. Explicit lengths
    // are passed since a string_view need not end in a zero.
    const char* parts[2] = {header.data(), body.data()};
    const GLint lengths[2] = {static_cast<GLint>(header.size()), static_cast<GLint>(body.size())};
    glShaderSource(shader, 2, parts, lengths);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") +
                shaderLog(shader);
        glDeleteShader(shader);
        // GL never gives a shader the name 0, so build can take it as failure.
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (program_) glDeleteProgram(program_);
}

bool ShaderProgram::build(std::string_view header, std::string_view vertexBody,
                          std::string_view fragmentBody, std::string& error) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, header, vertexBody, error);
    if (!vertex) return false;
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, header, fragmentBody, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "link: " + programLog(program);
        glDeleteProgram(program);
        return false;
    }
    // The old program is replaced only after the new one has linked, so a failed rebuild leaves
    // the former one usable.
    if (program_) glDeleteProgram(program_);
    program_ = program;
    return true;
}

GLint ShaderProgram::uniform(const char* name) const {
    // Gives -1 for a name the linked program does not use, and GL ignores writes to -1. Locations
    // belong to one link, so they have to be looked up again after another build.
    return glGetUniformLocation(program_, name);
}

void ShaderProgram::use() const {
    glUseProgram(program_);
}

}  // namespace desktop
