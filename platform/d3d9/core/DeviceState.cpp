/*
 * Supplies the default values of the device state and the test for which render states exist. One
 * table of defaults serves both: ResetToDefaults copies it into the state, and at compile time it
 * is turned into a lookup table for IsKnownRenderState. Samplers and texture stages are filled by
 * helpers, because their defaults repeat per slot. The pointers to bound objects are only set to
 * null, so they must have been released before.
 */
#include "platform/d3d9/core/DeviceState.h"

#include <array>

namespace d3d9core
{
namespace
{
struct StateDefault
{
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// All bits set: a full mask for the stencil and multisample states, opaque white for the texture
// and blend factors.
constexpr DWORD kAll = 0xFFFFFFFFu;

// A row here does two things: it sets the default and makes the state number known, so a state
// left out is refused by SetRenderState. D3DRS_ZENABLE is missing because its default depends on
// the swap chain, and the wrap states because theirs is 0. Float states hold the bits of the
// float, so 1.0f is stored as 0x3F800000.
constexpr StateDefault kRenderStateDefaults[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_DITHERENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_FOGCOLOR, 0},
    {D3DRS_FOGTABLEMODE, 0},
    {D3DRS_FOGSTART, D3D9FloatToDword(0.0f)},
    {D3DRS_FOGEND, D3D9FloatToDword(1.0f)},
    {D3DRS_FOGDENSITY, D3D9FloatToDword(1.0f)},
    {D3DRS_RANGEFOGENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILREF, 0},
    {D3DRS_STENCILMASK, kAll},
    {D3DRS_STENCILWRITEMASK, kAll},
    {D3DRS_TEXTUREFACTOR, kAll},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_AMBIENT, 0},
    {D3DRS_FOGVERTEXMODE, 0},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_NORMALIZENORMALS, FALSE},
    {D3DRS_DIFFUSEMATERIALSOURCE, 1},
    {D3DRS_SPECULARMATERIALSOURCE, 2},
    {D3DRS_AMBIENTMATERIALSOURCE, 0},
    {D3DRS_EMISSIVEMATERIALSOURCE, 0},
    {D3DRS_VERTEXBLEND, 0},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_POINTSIZE, D3D9FloatToDword(1.0f)},
    {D3DRS_POINTSIZE_MIN, D3D9FloatToDword(1.0f)},
    {D3DRS_POINTSPRITEENABLE, FALSE},
    {D3DRS_POINTSCALEENABLE, FALSE},
    {D3DRS_POINTSCALE_A, D3D9FloatToDword(1.0f)},
    {D3DRS_POINTSCALE_B, D3D9FloatToDword(0.0f)},
    {D3DRS_POINTSCALE_C, D3D9FloatToDword(0.0f)},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, kAll},
    {D3DRS_PATCHEDGESTYLE, 0},
    {D3DRS_DEBUGMONITORTOKEN, 0},
    {D3DRS_POINTSIZE_MAX, D3D9FloatToDword(64.0f)},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_TWEENFACTOR, D3D9FloatToDword(0.0f)},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONDEGREE, 3},
    {D3DRS_NORMALDEGREE, 1},
    {D3DRS_SCISSORTESTENABLE, FALSE},
    {D3DRS_SLOPESCALEDEPTHBIAS, 0},
    {D3DRS_ANTIALIASEDLINEENABLE, FALSE},
    {D3DRS_MINTESSELLATIONLEVEL, D3D9FloatToDword(1.0f)},
    {D3DRS_MAXTESSELLATIONLEVEL, D3D9FloatToDword(1.0f)},
    {D3DRS_ADAPTIVETESS_X, D3D9FloatToDword(0.0f)},
    {D3DRS_ADAPTIVETESS_Y, D3D9FloatToDword(0.0f)},
    {D3DRS_ADAPTIVETESS_Z, D3D9FloatToDword(1.0f)},
    {D3DRS_ADAPTIVETESS_W, D3D9FloatToDword(0.0f)},
    {D3DRS_ENABLEADAPTIVETESSELLATION, FALSE},
    {D3DRS_TWOSIDEDSTENCILMODE, FALSE},
    {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_COLORWRITEENABLE1, 0xF},
    {D3DRS_COLORWRITEENABLE2, 0xF},
    {D3DRS_COLORWRITEENABLE3, 0xF},
    {D3DRS_BLENDFACTOR, kAll},
    {D3DRS_SRGBWRITEENABLE, 0},
    {D3DRS_DEPTHBIAS, 0},
    {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
};

// Two ranges, because the numbers are not contiguous: D3DRS_WRAP0 to 7 are 128 to 135 and
// D3DRS_WRAP8 to 15 are 198 to 205, with other states in between.
constexpr bool IsWrapState(DWORD state)
{
    return (state >= D3DRS_WRAP0 && state <= D3DRS_WRAP7) || (state >= D3DRS_WRAP8 && state <= D3DRS_WRAP15);
}

// Adds the states the defaults table leaves out. As this runs at compile time, a state number too
// large for the array makes at() fail the build instead of writing out of bounds.
constexpr std::array<bool, D3D9_RENDER_STATE_COUNT> KnownRenderStates()
{
    std::array<bool, D3D9_RENDER_STATE_COUNT> known{};
    known.at(D3DRS_ZENABLE) = true;
    for (const StateDefault& d : kRenderStateDefaults)
        known.at(d.state) = true;
    for (DWORD state = 0; state < D3D9_RENDER_STATE_COUNT; ++state)
        known[state] = known[state] || IsWrapState(state);
    return known;
}

constexpr std::array<bool, D3D9_RENDER_STATE_COUNT> kKnownRenderStates = KnownRenderStates();

void ResetSamplers(DeviceState& s)
{
    for (auto& sampler : s.samplerStates)
    {
        // Clears the states not named below as well, such as the border colour and the mip bias; 0
        // is their default.
        sampler.fill(0);
        sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        // The lowest meaningful value is 1, so the 0 from fill would not do.
        sampler[D3DSAMP_MAXANISOTROPY] = 1;
    }
}

void ResetStages(DeviceState& s)
{
    for (DWORD stage = 0; stage < D3D9_TEXTURE_STAGE_COUNT; ++stage)
    {
        auto& states = s.stageStates[stage];
        states.fill(0);
        // Only stage 0 starts active: it multiplies the texture with the current colour, which at
        // the first stage is the diffuse colour, and takes alpha from the texture alone. Later
        // stages stay off until the application sets their operations.
        states[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        states[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        states[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        states[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        states[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        states[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the texture coordinate set of its own number, so stage 2 uses set 2.
        states[D3DTSS_TEXCOORDINDEX] = stage;
        states[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        states[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        states[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
}
} // namespace

D3DMATRIX IdentityMatrix()
{
    // The braces zero all sixteen elements, so only the diagonal needs setting.
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

bool IsKnownRenderState(DWORD state)
{
    // Every effect pass sets its states through here on each draw: a table, not a search.
    return state < kKnownRenderStates.size() && kKnownRenderStates[state];
}

// Must not be called while objects are still bound, as their references would be lost.
void DeviceState::ResetToDefaults(bool automaticDepth)
{
    // Zero first, so that the wrap states and unused numbers do not keep values from before the
    // reset.
    renderStates.fill(0);
    for (const StateDefault& d : kRenderStateDefaults)
        renderStates[d.state] = d.value;
    // Depth testing starts on only if the swap chain brings its own depth buffer; otherwise the
    // application has to enable it.
    renderStates[D3DRS_ZENABLE] = automaticDepth ? D3DZB_TRUE : D3DZB_FALSE;
    ResetSamplers(*this);
    ResetStages(*this);
    textures.fill(nullptr);
    textureResources.fill(nullptr);
    // A default StreamSource has a frequency of 1, not 0, which SetStreamSourceFreq would refuse
    // as a setting.
    streams.fill(StreamSource{});
    indices = nullptr;
    declaration = nullptr;
    program = nullptr;
    renderTarget = nullptr;
    extraTargets.fill(nullptr);
    depthStencil = nullptr;
    // Width and height are 0 and only the depth range 0 to 1 is usable, so a real viewport has to
    // be set once a render target is known; the same goes for the scissor rectangle.
    viewport = D3DVIEWPORT9{0, 0, 0, 0, 0.0f, 1.0f};
    scissorRect = RECT{0, 0, 0, 0};
    world = view = projection = IdentityMatrix();
    textureTransforms.fill(IdentityMatrix());
}

} // namespace d3d9core
