/*
 * Compiles and links a shader pair; compile results are not queried, so a shader that fails to
 * compile shows up as a failed link.
 */
#include "platform/d3d9/bench/PlainGLProgram.h"

namespace plaingl
{

GLuint LinkProgram(const d3d9gl::GLFunctions& gl, const char* vertexSource, const char* fragmentSource)
{
    const GLuint vertex = gl.CreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = gl.CreateShader(GL_FRAGMENT_SHADER);
    gl.ShaderSource(vertex, 1, &vertexSource, nullptr);
    gl.ShaderSource(fragment, 1, &fragmentSource, nullptr);
    gl.CompileShader(vertex);
    gl.CompileShader(fragment);
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    gl.LinkProgram(program);
    // Attached shaders are only marked for deletion here and go with the program, so the failure
    // path has just the program to delete.
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        gl.DeleteProgram(program);
        return 0;
    }
    gl.UseProgram(program);
    return program;
}

} // namespace plaingl
