#pragma once

// Finds the uniforms a GLSL text declares, so programs know their parameters on every backend (the
// null device compiles nothing) and keep the values themselves.

#include "platform/d3d9/D3D9GLExtras.h"

#include <string>
#include <vector>

namespace d3d9core
{

struct UniformInfo
{
    std::string name;
    D3D9UniformType type = D3D9UniformType::Float;
    UINT elements = 1;
    UINT components = 1; // values per element
    bool integer = false;
    UINT offset = 0; // byte offset of its values in the program's value block
    UINT ElementBytes() const { return components * 4; }
    UINT Bytes() const { return ElementBytes() * elements; }
};

// Appends the uniforms of `source` that `uniforms` does not hold yet, laid out after the others.
// Uniform blocks and declarations of types without a D3D9UniformType are passed over.
void ScanUniforms(const std::string& source, std::vector<UniformInfo>& uniforms);

} // namespace d3d9core
