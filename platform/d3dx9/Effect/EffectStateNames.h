#pragma once

// The names effect files give render states, sampler states and their values. Names are matched
// without regard to case, with or without the API's prefix ("SrcBlend" or "D3DRS_SRCBLEND",
// "InvSrcAlpha" or "D3DBLEND_INVSRCALPHA").

#include "platform/d3d9/D3D9RenderStates.h"
#include "platform/d3d9/D3D9SamplerStates.h"

#include <string_view>

namespace d3dxfx
{

// What a state's value is written as.
enum class StateValueKind
{
    Bool,      // true, false, or a number
    Number,    // a whole number
    Float,     // a number kept as the bits of a float
    Blend,     // D3DBLEND
    BlendOp,   // D3DBLENDOP
    Cull,      // D3DCULL
    Compare,   // D3DCMPFUNC
    StencilOp, // D3DSTENCILOP
    Fill,      // D3DFILLMODE
    ColorMask, // Red | Green | Blue | Alpha, or a number
    Address,   // D3DTEXTUREADDRESS
    Filter     // D3DTEXTUREFILTERTYPE
};

struct RenderStateName
{
    const char* name;
    D3DRENDERSTATETYPE state;
    StateValueKind kind;
};

struct SamplerStateName
{
    const char* name;
    D3DSAMPLERSTATETYPE state;
    StateValueKind kind;
};

// Null for a name no pass may set.
const RenderStateName* FindRenderState(std::string_view name);
const SamplerStateName* FindSamplerState(std::string_view name);
bool IsKnownRenderState(D3DRENDERSTATETYPE state);
bool IsKnownSamplerState(D3DSAMPLERSTATETYPE state);

// The value of a named constant of that kind ("InvSrcAlpha", "Clamp", "Red"); false when the kind
// has no constant of that name.
bool FindStateConstant(StateValueKind kind, std::string_view name, DWORD& value);

} // namespace d3dxfx
