#pragma once

// The text the device puts around a program's GLSL: the prologue that declares the attribute
// locations and the fragment output, and the epilogue that turns Direct3D's clip-space position into
// OpenGL's and applies the alpha test.

#include <string>

namespace d3d9gl
{

// `header` is GLSL placed before the program's text and `fetch` after it; a fetch defines
// d3d9_FetchInputs, which main then calls before the program's own main (without one the inputs are
// the program's attribute inputs).
std::string WrapVertexSource(const std::string& source, const std::string& header = {},
                             const std::string& fetch = {});
std::string WrapFragmentSource(const std::string& source, bool alphaTest);

// The location a program's "layout(location = NAME)" names: a D3D9_ usage name or a number; -1 for
// anything else.
int AttributeLocationOfName(const std::string& name);

} // namespace d3d9gl
