#pragma once

// How the plain OpenGL yardsticks make their one program from a vertex and a fragment shader.

#include "platform/d3d9/gl/GLFunctions.h"

namespace plaingl
{

// The linked program, made current; 0 when it does not link (nothing is left behind then).
GLuint LinkProgram(const d3d9gl::GLFunctions& gl, const char* vertexSource, const char* fragmentSource);

} // namespace plaingl
