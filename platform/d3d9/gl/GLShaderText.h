#pragma once

// The text the device puts around a program's GLSL: the prologue that declares the attribute
// locations and the fragment output, and the epilogue that turns Direct3D's clip-space position into
// OpenGL's and applies the alpha test.

#include <string>

namespace d3d9gl
{

std::string WrapVertexSource(const std::string& source);
std::string WrapFragmentSource(const std::string& source, bool alphaTest);

} // namespace d3d9gl
