#pragma once

// An effect as read from its file (or from its compiled form), checked and independent of any
// device: what the effect objects and the program builder work from.

#include "platform/d3d9/D3D9RenderStates.h"
#include "platform/d3d9/D3D9SamplerStates.h"

#include <cstdint>
#include <string>
#include <vector>

namespace d3dxfx
{

enum class ParameterType : std::uint8_t
{
    Float,
    Float2,
    Float3,
    Float4,
    Float4x4,
    Int,
    Bool,
    Texture
};
inline constexpr std::uint8_t kParameterTypeCount = 8;

// Values per element (0 for textures) and whether they are kept as integers.
UINT ComponentsOf(ParameterType type);
bool IsIntegerType(ParameterType type);
const char* TypeName(ParameterType type);

struct ParameterDesc
{
    std::string name;
    ParameterType type = ParameterType::Float;
    UINT elements = 1;         // 1 unless declared as an array
    bool array = false;        // declared with [n], even [1]
    std::vector<float> floats; // defaults of float types: elements x components
    std::vector<INT> ints;     // defaults of int and bool (0 or 1) types
    UINT line = 0;
};

struct SamplerStateValue
{
    D3DSAMPLERSTATETYPE type = D3DSAMP_ADDRESSU;
    DWORD value = 0;
};

struct SamplerDesc
{
    std::string name;
    UINT texture = 0; // index of a texture parameter
    std::vector<SamplerStateValue> states;
    UINT line = 0;
};

enum class ShaderKind : std::uint8_t
{
    Vertex,
    Pixel,
    Shared // text put before a stage's own
};

struct ShaderBlock
{
    std::string name;
    ShaderKind kind = ShaderKind::Shared;
    std::string text;
    UINT firstLine = 1; // file line of the text's first line
};

struct RenderStateValue
{
    D3DRENDERSTATETYPE state = D3DRS_ZENABLE;
    DWORD value = 0;
};

struct PassDesc
{
    std::string name;
    std::vector<UINT> vertexBlocks; // joined in order; exactly one is a vertex block
    std::vector<UINT> pixelBlocks;
    std::vector<RenderStateValue> states;
    UINT line = 0;
};

struct TechniqueDesc
{
    std::string name;
    std::vector<PassDesc> passes;
    UINT line = 0;
};

struct EffectDescription
{
    std::string sourceName; // for messages
    std::string prologue;   // "#define" lines of the macros, before every stage
    std::vector<ParameterDesc> parameters;
    std::vector<SamplerDesc> samplers;
    std::vector<ShaderBlock> blocks;
    std::vector<TechniqueDesc> techniques;
};

// Limits that keep hostile files from asking for huge amounts of memory.
inline constexpr UINT kMaxArrayElements = 4096;
inline constexpr UINT kMaxNameLength = 255;

// Checks what the effect objects rely on: indices in range, types and counts consistent, names
// unique. Empty when the description holds, else the first fault.
std::string CheckDescription(const EffectDescription& description);

// The GLSL text of a pass's stage: the prologue, then each block after a "#line" that keeps the
// compiler's line numbers those of the effect file.
std::string StageSource(const EffectDescription& description, const std::vector<UINT>& blocks);

} // namespace d3dxfx
