#pragma once

#include "platform/d3d9/gl/GLFunctions.h"

#include <string>

namespace d3d9gl
{

// Links a program from two whole GLSL stages; 0, with the compiler's and linker's words added to
// infoLog, when it does not build.
GLuint LinkStages(const GLFunctions& gl, const std::string& vertexText, const std::string& fragmentText,
                  std::string& infoLog);

} // namespace d3d9gl
