/*
 * Case-insensitive lookup tables that turn the state and value names written in effect files into
 * Direct3D 9 enum values. A state name is found first, and its entry carries a kind; that kind
 * then picks which group of constants a value name is searched in. Both steps strip the API prefix
 * through the same helper and scan a constant table from the top. Nothing here is modified after
 * compilation, so lookups need no setup and keep no state between calls.
 */
#include "platform/d3dx9/Effect/EffectStateNames.h"

#include <cctype>
#include <iterator>

namespace d3dxfx
{
namespace
{
using K = StateValueKind;

// A pass may set only the states listed here: FindRenderState searches by name and
// IsKnownRenderState by enum value, so one new row extends both. The kind must fit how the device
// reads the DWORD; DepthBias, for example, is Float because the device takes the bits of a float,
// so 1.0 has to arrive as 0x3F800000 and not as 1.
constexpr RenderStateName kRenderStates[] = {
    {"ZEnable", D3DRS_ZENABLE, K::Bool},
    {"FillMode", D3DRS_FILLMODE, K::Fill},
    {"ZWriteEnable", D3DRS_ZWRITEENABLE, K::Bool},
    {"AlphaTestEnable", D3DRS_ALPHATESTENABLE, K::Bool},
    {"SrcBlend", D3DRS_SRCBLEND, K::Blend},
    {"DestBlend", D3DRS_DESTBLEND, K::Blend},
    {"CullMode", D3DRS_CULLMODE, K::Cull},
    {"ZFunc", D3DRS_ZFUNC, K::Compare},
    {"AlphaRef", D3DRS_ALPHAREF, K::Number},
    {"AlphaFunc", D3DRS_ALPHAFUNC, K::Compare},
    {"DitherEnable", D3DRS_DITHERENABLE, K::Bool},
    {"AlphaBlendEnable", D3DRS_ALPHABLENDENABLE, K::Bool},
    {"StencilEnable", D3DRS_STENCILENABLE, K::Bool},
    {"StencilFail", D3DRS_STENCILFAIL, K::StencilOp},
    {"StencilZFail", D3DRS_STENCILZFAIL, K::StencilOp},
    {"StencilPass", D3DRS_STENCILPASS, K::StencilOp},
    {"StencilFunc", D3DRS_STENCILFUNC, K::Compare},
    {"StencilRef", D3DRS_STENCILREF, K::Number},
    {"StencilMask", D3DRS_STENCILMASK, K::Number},
    {"StencilWriteMask", D3DRS_STENCILWRITEMASK, K::Number},
    {"ColorWriteEnable", D3DRS_COLORWRITEENABLE, K::ColorMask},
    {"BlendOp", D3DRS_BLENDOP, K::BlendOp},
    {"ScissorTestEnable", D3DRS_SCISSORTESTENABLE, K::Bool},
    {"SlopeScaleDepthBias", D3DRS_SLOPESCALEDEPTHBIAS, K::Float},
    {"BlendFactor", D3DRS_BLENDFACTOR, K::Number},
    {"SRGBWriteEnable", D3DRS_SRGBWRITEENABLE, K::Bool},
    {"DepthBias", D3DRS_DEPTHBIAS, K::Float},
    {"SeparateAlphaBlendEnable", D3DRS_SEPARATEALPHABLENDENABLE, K::Bool},
    {"SrcBlendAlpha", D3DRS_SRCBLENDALPHA, K::Blend},
    {"DestBlendAlpha", D3DRS_DESTBLENDALPHA, K::Blend},
    {"BlendOpAlpha", D3DRS_BLENDOPALPHA, K::BlendOp},
};

// Works like kRenderStates, for sampler states. MipMapLodBias is the Float row here, while
// MaxMipLevel and MaxAnisotropy are plain whole numbers.
constexpr SamplerStateName kSamplerStates[] = {
    {"AddressU", D3DSAMP_ADDRESSU, K::Address},      {"AddressV", D3DSAMP_ADDRESSV, K::Address},
    {"AddressW", D3DSAMP_ADDRESSW, K::Address},      {"BorderColor", D3DSAMP_BORDERCOLOR, K::Number},
    {"MagFilter", D3DSAMP_MAGFILTER, K::Filter},     {"MinFilter", D3DSAMP_MINFILTER, K::Filter},
    {"MipFilter", D3DSAMP_MIPFILTER, K::Filter},     {"MipMapLodBias", D3DSAMP_MIPMAPLODBIAS, K::Float},
    {"MaxMipLevel", D3DSAMP_MAXMIPLEVEL, K::Number}, {"MaxAnisotropy", D3DSAMP_MAXANISOTROPY, K::Number},
    {"SRGBTexture", D3DSAMP_SRGBTEXTURE, K::Bool},
};

// One named value. The name alone is not a key, since several kinds reuse the same word, so a
// lookup has to match kind and name together.
struct Constant
{
    K kind;
    const char* name;
    DWORD value;
};

// Names are stored without their API prefix, because FindStateConstant strips it before comparing.
// "Zero" stands under Blend and StencilOp, "None" under Cull and Filter, and "Point" under Fill
// and Filter, each with its own enum value. Bool, Number and Float have no rows, so a lookup for
// those kinds finds nothing.
constexpr Constant kConstants[] = {
    {K::Blend, "Zero", D3DBLEND_ZERO},
    {K::Blend, "One", D3DBLEND_ONE},
    {K::Blend, "SrcColor", D3DBLEND_SRCCOLOR},
    {K::Blend, "InvSrcColor", D3DBLEND_INVSRCCOLOR},
    {K::Blend, "SrcAlpha", D3DBLEND_SRCALPHA},
    {K::Blend, "InvSrcAlpha", D3DBLEND_INVSRCALPHA},
    {K::Blend, "DestAlpha", D3DBLEND_DESTALPHA},
    {K::Blend, "InvDestAlpha", D3DBLEND_INVDESTALPHA},
    {K::Blend, "DestColor", D3DBLEND_DESTCOLOR},
    {K::Blend, "InvDestColor", D3DBLEND_INVDESTCOLOR},
    {K::Blend, "SrcAlphaSat", D3DBLEND_SRCALPHASAT},
    {K::Blend, "BothSrcAlpha", D3DBLEND_BOTHSRCALPHA},
    {K::Blend, "BothInvSrcAlpha", D3DBLEND_BOTHINVSRCALPHA},
    {K::Blend, "BlendFactor", D3DBLEND_BLENDFACTOR},
    {K::Blend, "InvBlendFactor", D3DBLEND_INVBLENDFACTOR},
    {K::BlendOp, "Add", D3DBLENDOP_ADD},
    {K::BlendOp, "Subtract", D3DBLENDOP_SUBTRACT},
    {K::BlendOp, "RevSubtract", D3DBLENDOP_REVSUBTRACT},
    {K::BlendOp, "Min", D3DBLENDOP_MIN},
    {K::BlendOp, "Max", D3DBLENDOP_MAX},
    {K::Cull, "None", D3DCULL_NONE},
    {K::Cull, "CW", D3DCULL_CW},
    {K::Cull, "CCW", D3DCULL_CCW},
    {K::Compare, "Never", D3DCMP_NEVER},
    {K::Compare, "Less", D3DCMP_LESS},
    {K::Compare, "Equal", D3DCMP_EQUAL},
    {K::Compare, "LessEqual", D3DCMP_LESSEQUAL},
    {K::Compare, "Greater", D3DCMP_GREATER},
    {K::Compare, "NotEqual", D3DCMP_NOTEQUAL},
    {K::Compare, "GreaterEqual", D3DCMP_GREATEREQUAL},
    {K::Compare, "Always", D3DCMP_ALWAYS},
    {K::StencilOp, "Keep", D3DSTENCILOP_KEEP},
    {K::StencilOp, "Zero", D3DSTENCILOP_ZERO},
    {K::StencilOp, "Replace", D3DSTENCILOP_REPLACE},
    {K::StencilOp, "IncrSat", D3DSTENCILOP_INCRSAT},
    {K::StencilOp, "DecrSat", D3DSTENCILOP_DECRSAT},
    {K::StencilOp, "Invert", D3DSTENCILOP_INVERT},
    {K::StencilOp, "Incr", D3DSTENCILOP_INCR},
    {K::StencilOp, "Decr", D3DSTENCILOP_DECR},
    {K::Fill, "Point", D3DFILL_POINT},
    {K::Fill, "Wireframe", D3DFILL_WIREFRAME},
    {K::Fill, "Solid", D3DFILL_SOLID},
    {K::ColorMask, "Red", D3DCOLORWRITEENABLE_RED},
    {K::ColorMask, "Green", D3DCOLORWRITEENABLE_GREEN},
    {K::ColorMask, "Blue", D3DCOLORWRITEENABLE_BLUE},
    {K::ColorMask, "Alpha", D3DCOLORWRITEENABLE_ALPHA},
    {K::Address, "Wrap", D3DTADDRESS_WRAP},
    {K::Address, "Mirror", D3DTADDRESS_MIRROR},
    {K::Address, "Clamp", D3DTADDRESS_CLAMP},
    {K::Address, "Border", D3DTADDRESS_BORDER},
    {K::Address, "MirrorOnce", D3DTADDRESS_MIRRORONCE},
    {K::Filter, "None", D3DTEXF_NONE},
    {K::Filter, "Point", D3DTEXF_POINT},
    {K::Filter, "Linear", D3DTEXF_LINEAR},
    {K::Filter, "Anisotropic", D3DTEXF_ANISOTROPIC},
};

// The API prefix that constants of the kind carry, with its trailing underscore, so that removing
// it leaves exactly the name stored in kConstants.
const char* PrefixOf(K kind)
{
    switch (kind)
    {
    case K::Blend:
        return "D3DBLEND_";
    case K::BlendOp:
        return "D3DBLENDOP_";
    case K::Cull:
        return "D3DCULL_";
    case K::Compare:
        return "D3DCMP_";
    case K::StencilOp:
        return "D3DSTENCILOP_";
    case K::Fill:
        return "D3DFILL_";
    case K::ColorMask:
        return "D3DCOLORWRITEENABLE_";
    case K::Address:
        return "D3DTADDRESS_";
    case K::Filter:
        return "D3DTEXF_";
    // These kinds are written as literals and have no enum prefix. Listing them in place of a
    // default label lets a compiler warn when a new kind is added but not handled here.
    case K::Bool:
    case K::Number:
    case K::Float:
        break;
    }
    // An empty prefix tells WithoutPrefix to leave the name as it is.
    return "";
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // Comparing the lengths first also keeps b[i] in range in the loop below.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // tolower is undefined for negative values other than EOF, and a plain char above 127 may
        // be negative, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The name without the given prefix when it carries it (in any case).
std::string_view WithoutPrefix(std::string_view name, std::string_view prefix)
{
    // The name must be longer than the prefix, so a bare "D3DRS_" is kept whole rather than
    // becoming an empty name. "D3DRS_SRCBLEND" with prefix "D3DRS_" loses 6 characters and gives
    // "SRCBLEND", which then matches "SrcBlend" without regard to case.
    if (!prefix.empty() && name.size() > prefix.size() && EqualNoCase(name.substr(0, prefix.size()), prefix))
        return name.substr(prefix.size());
    return name;
}
} // namespace

// The result points into the constant table, so it stays valid for the whole run and the caller
// must not free it.
const RenderStateName* FindRenderState(std::string_view name)
{
    const std::string_view bare = WithoutPrefix(name, "D3DRS_");
    for (const RenderStateName& entry : kRenderStates)
    {
        if (EqualNoCase(bare, entry.name))
            return &entry;
    }
    return nullptr;
}

// Same search as FindRenderState, over the sampler table and with its own prefix:
// "D3DSAMP_ADDRESSU" and "addressu" both reach the AddressU row.
const SamplerStateName* FindSamplerState(std::string_view name)
{
    const std::string_view bare = WithoutPrefix(name, "D3DSAMP_");
    for (const SamplerStateName& entry : kSamplerStates)
    {
        if (EqualNoCase(bare, entry.name))
            return &entry;
    }
    return nullptr;
}

// For a state that is already an enum value rather than a name. It reads the same table as
// FindRenderState, so the two cannot disagree about which states are allowed.
bool IsKnownRenderState(D3DRENDERSTATETYPE state)
{
    for (const RenderStateName& entry : kRenderStates)
    {
        if (entry.state == state)
            return true;
    }
    return false;
}

bool IsKnownSamplerState(D3DSAMPLERSTATETYPE state)
{
    for (const SamplerStateName& entry : kSamplerStates)
    {
        if (entry.state == state)
            return true;
    }
    return false;
}

// Looks up one name at a time: "Red" is found under ColorMask, but a whole expression such as "Red
// | Green" is not, so it has to be split before the call.
bool FindStateConstant(StateValueKind kind, std::string_view name, DWORD& value)
{
    // Only the prefix of the requested kind is removed. "D3DBLEND_ZERO" asked for as a StencilOp
    // keeps its prefix and matches nothing, although "Zero" alone would match.
    const std::string_view bare = WithoutPrefix(name, PrefixOf(kind));
    for (const Constant& constant : kConstants)
    {
        if (constant.kind == kind && EqualNoCase(bare, constant.name))
        {
            // The output is written only on a match; after false it still holds what the caller
            // put there.
            value = constant.value;
            return true;
        }
    }
    return false;
}

} // namespace d3dxfx
