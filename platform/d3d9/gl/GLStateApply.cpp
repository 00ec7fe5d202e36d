/*
 * Turns Direct3D 9 device state into OpenGL state before a draw. The helpers translate render
 * state values into the structures of GLState, and the Apply methods pass these to state_, which
 * drops what has not changed; sampler objects are set directly, behind a cache of their own.
 * pointGuard_ ties two steps together: ApplyViewport widens the viewport by it and
 * ApplyRenderStates then holds the draw in with the scissor, so both must see the same value.
 * ApplyRenderStates also records on the depth surface that its stencil may be written, which later
 * clears depend on.
 */
#include "platform/d3d9/core/DeviceState.h"
#include "platform/d3d9/core/DrawCall.h"
#include "platform/d3d9/core/ShaderProgramImpl.h"
#include "platform/d3d9/core/SurfaceImpl.h"
#include "platform/d3d9/core/TextureImpl.h"
#include "platform/d3d9/gl/GLBackend.h"
#include "platform/d3d9/gl/GLMapping.h"

#include <algorithm>
#include <cmath>

namespace d3d9gl
{
namespace
{
using RenderStates = std::array<DWORD, D3D9_RENDER_STATE_COUNT>;

// Direct3D packs alpha, red, green and blue from the top byte down, while the result is in
// OpenGL's order with alpha last: 0x80FF0000 becomes {1, 0, 0, 0.502}.
std::array<float, 4> ColourOf(DWORD colour)
{
    return {static_cast<float>((colour >> 16) & 0xFFu) / 255.0f,
            static_cast<float>((colour >> 8) & 0xFFu) / 255.0f, static_cast<float>(colour & 0xFFu) / 255.0f,
            static_cast<float>((colour >> 24) & 0xFFu) / 255.0f};
}

BlendState BlendOf(const RenderStates& rs)
{
    DWORD source = rs[D3DRS_SRCBLEND];
    DWORD destination = rs[D3DRS_DESTBLEND];
    // The "both" factors set the destination factor too.
    if (source == D3DBLEND_BOTHSRCALPHA)
    {
        source = D3DBLEND_SRCALPHA;
        destination = D3DBLEND_INVSRCALPHA;
    }
    else if (source == D3DBLEND_BOTHINVSRCALPHA)
    {
        source = D3DBLEND_INVSRCALPHA;
        destination = D3DBLEND_SRCALPHA;
    }
    BlendState blend;
    blend.enabled = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
    blend.sourceColour = BlendFactor(source);
    blend.destinationColour = BlendFactor(destination);
    blend.colourEquation = BlendEquation(rs[D3DRS_BLENDOP]);
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE])
    {
        blend.sourceAlpha = BlendFactor(rs[D3DRS_SRCBLENDALPHA]);
        blend.destinationAlpha = BlendFactor(rs[D3DRS_DESTBLENDALPHA]);
        blend.alphaEquation = BlendEquation(rs[D3DRS_BLENDOPALPHA]);
    }
    else
    {
        // Alpha follows the factors as expanded above, so D3DBLEND_BOTHSRCALPHA gives alpha the
        // source alpha and inverse source alpha pair too.
        blend.sourceAlpha = blend.sourceColour;
        blend.destinationAlpha = blend.destinationColour;
        blend.alphaEquation = blend.colourEquation;
    }
    return blend;
}

// Only the function and the three operations have counter-clockwise versions in Direct3D 9; the
// reference and the mask serve both faces.
StencilFace StencilOf(const RenderStates& rs, bool counterClockwise)
{
    StencilFace face;
    face.function = CompareFunction(rs[counterClockwise ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]);
    face.reference = static_cast<GLint>(rs[D3DRS_STENCILREF]);
    face.mask = rs[D3DRS_STENCILMASK];
    face.fail = StencilOperation(rs[counterClockwise ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]);
    face.depthFail = StencilOperation(rs[counterClockwise ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]);
    face.pass = StencilOperation(rs[counterClockwise ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]);
    return face;
}

bool ChangesStencil(const StencilFace& face)
{
    return face.fail != GL_KEEP || face.depthFail != GL_KEEP || face.pass != GL_KEEP;
}

// Errs towards true: whether any pixel really changes is not known before the draw. Only the low
// eight bits of the mask count, as stencil values have no more.
bool MayWriteStencil(const StencilFace& front, const StencilFace& back, DWORD writeMask)
{
    return (writeMask & 0xFFu) != 0 && (ChangesStencil(front) || ChangesStencil(back));
}

GLenum CullOf(DWORD cull)
{
    // Direct3D names the winding it culls: counter-clockwise faces are the back ones.
    if (cull == D3DCULL_NONE)
        return GL_NONE;
    // Clockwise faces are OpenGL's front faces here, as GLState sets the winding, so culling them
    // means GL_FRONT. Any value other than none or clockwise culls the back.
    return cull == D3DCULL_CW ? GL_FRONT : GL_BACK;
}

// The viewport, within the scissor rectangle when the test is on.
Rect GuardedPointsScissor(const d3d9core::DeviceState& state)
{
    const D3DVIEWPORT9& vp = state.viewport;
    LONG left = static_cast<LONG>(vp.X);
    LONG top = static_cast<LONG>(vp.Y);
    LONG right = left + static_cast<LONG>(vp.Width);
    LONG bottom = top + static_cast<LONG>(vp.Height);
    if (state.renderStates[D3DRS_SCISSORTESTENABLE])
    {
        const RECT& r = state.scissorRect;
        left = std::max(left, r.left);
        top = std::max(top, r.top);
        // Limiting the edge to no less than left keeps the width from going negative, which OpenGL
        // rejects. A viewport from 0 to 100 and a scissor from 200 to 300 give left 200 and right
        // 200, an empty rectangle that draws nothing.
        right = std::max(left, std::min(right, r.right));
        bottom = std::max(top, std::min(bottom, r.bottom));
    }
    return Rect{left, top, right - left, bottom - top};
}

GLenum FillOf(DWORD fill)
{
    if (fill == D3DFILL_POINT)
        return GL_POINT;
    return fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL;
}
} // namespace

void GLBackend::ApplyRenderStates(const d3d9core::DeviceState& state)
{
    const RenderStates& rs = state.renderStates;
    state_.SetBlend(BlendOf(rs));
    state_.SetBlendColour(ColourOf(rs[D3DRS_BLENDFACTOR]));
    state_.SetColourMask(0, rs[D3DRS_COLORWRITEENABLE] & 0xFu);
    state_.SetColourMask(1, rs[D3DRS_COLORWRITEENABLE1] & 0xFu);
    state_.SetColourMask(2, rs[D3DRS_COLORWRITEENABLE2] & 0xFu);
    state_.SetColourMask(3, rs[D3DRS_COLORWRITEENABLE3] & 0xFu);
    // Without a depth surface the depth test, the bias and the stencil are all forced off,
    // whatever the render states say. The bias is scaled by 2 to the 24th: 0.0001 becomes about
    // 1678 units.
    const bool hasDepth = state.depthStencil != nullptr;
    state_.SetDepth(hasDepth && rs[D3DRS_ZENABLE] != D3DZB_FALSE, rs[D3DRS_ZWRITEENABLE] != FALSE,
                    CompareFunction(rs[D3DRS_ZFUNC]));
    // Direct3D's depth bias is in depth units; OpenGL's counts steps of a 24-bit buffer.
    state_.SetDepthBias(hasDepth ? D3D9DwordToFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]) : 0.0f,
                        hasDepth ? D3D9DwordToFloat(rs[D3DRS_DEPTHBIAS]) * 16777216.0f : 0.0f);
    // The stencil test also needs a format that has stencil bits; a depth-only surface leaves it
    // off even when the render state asks for it.
    const bool stencil = hasDepth && rs[D3DRS_STENCILENABLE] &&
                         (state.depthStencil->GetStorage().Format().caps & d3d9core::kFormatStencil);
    const StencilFace front = StencilOf(rs, false);
    // With two-sided mode off, Direct3D applies the one set of stencil states to both windings, so
    // the back face repeats the front.
    const StencilFace back = rs[D3DRS_TWOSIDEDSTENCILMODE] ? StencilOf(rs, true) : front;
    state_.SetStencil(stencil, front, back, rs[D3DRS_STENCILWRITEMASK]);
    // Clears read this record: a depth-only clear takes the stencil along unless it is marked as
    // written. A draw that changed the stencil without marking it would lose its values at the
    // next depth clear.
    if (stencil && MayWriteStencil(front, back, rs[D3DRS_STENCILWRITEMASK]))
        static_cast<GLStorage&>(state.depthStencil->GetStorage()).stencilContent =
            GLStorage::StencilContent::Written;
    state_.SetCull(CullOf(rs[D3DRS_CULLMODE]));
    state_.SetPolygonMode(FillOf(rs[D3DRS_FILLMODE]));
    // The widened viewport would let points draw outside the one asked for, so the scissor is on
    // here even if Direct3D's test is off; the helper then returns the plain viewport.
    if (pointGuard_ > 0)
        state_.SetScissor(true, TargetRect(GuardedPointsScissor(state)));
    else if (rs[D3DRS_SCISSORTESTENABLE])
    {
        // RECT holds edges while Rect holds a corner and a size: edges 10, 20, 110, 70 become a
        // 100 by 50 rectangle at 10, 20.
        const RECT& r = state.scissorRect;
        state_.SetScissor(true, TargetRect(Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}));
    }
    else
        state_.SetScissor(false);
}

void GLBackend::ApplyViewport(const d3d9core::DeviceState& state)
{
    const D3DVIEWPORT9& vp = state.viewport;
    // The guard is taken off the origin once and added to the size twice, which keeps the centre
    // in place: 640x480 at 0, 0 with a guard of 32 becomes 704x544 at -32, -32. With a guard of 0
    // the viewport is unchanged.
    state_.SetViewport(
        TargetRect(Rect{static_cast<GLint>(vp.X) - pointGuard_, static_cast<GLint>(vp.Y) - pointGuard_,
                        static_cast<GLsizei>(vp.Width) + 2 * pointGuard_,
                        static_cast<GLsizei>(vp.Height) + 2 * pointGuard_}),
        vp.MinZ, vp.MaxZ);
}

// OpenGL throws a point away whole when its centre leaves the view (llvmpipe does so in images),
// where Direct3D's sprites, like quads, show the part of them that lies inside. So a draw of sized
// points widens the viewport by half the largest point on every side, the vertex stage shrinks the
// picture into its middle by as much (d3d9_ViewScale), and the scissor keeps the draw inside the
// viewport it asked for.
GLint GLBackend::PointGuardOf(const d3d9core::DrawCall& call, const d3d9core::DeviceState& state) const
{
    // Only point lists whose program writes a point size get a guard; other draws return 0 and
    // keep their exact viewport.
    if (call.type != D3DPT_POINTLIST || !state.program ||
        !static_cast<GLProgram*>(state.program->Gpu())->writesPointSize)
        return 0;
    // Rounded up so that the guard is never less than half the largest point: a maximum of 63
    // gives 32, not 31.
    return static_cast<GLint>(std::ceil(maxPointSize_ * 0.5f));
}

void GLBackend::ApplyPointSize(const d3d9core::DeviceState& state)
{
    // The render state carries the bits of a float in a DWORD. SetPointSize ignores that size when
    // the program writes its own.
    const bool fromProgram = state.program && static_cast<GLProgram*>(state.program->Gpu())->writesPointSize;
    state_.SetPointSize(fromProgram, D3D9DwordToFloat(state.renderStates[D3DRS_POINTSIZE]));
}

void GLBackend::ApplyTextures(const d3d9core::DeviceState& state)
{
    for (GLuint unit = 0; unit < kDrawTextureUnits; ++unit)
    {
        d3d9core::TextureResource* texture = state.textureResources[unit];
        if (!texture)
        {
            // Most draws sample one or two units: the empty ones cost a look at the cache.
            if (state_.HasTexture(unit))
                state_.BindTexture(unit, GL_TEXTURE_2D, 0);
            // The sampler of an empty unit is left as it is; samplerStates_ still describes it, so
            // ApplySampler sees any difference once a texture returns.
            continue;
        }
        auto& storage = static_cast<GLStorage&>(texture->GetStorage());
        state_.BindTexture(unit, storage.target, storage.name);
        ApplySampler(unit, state.samplerStates[unit]);
    }
}

void GLBackend::ApplySampler(GLuint unit, const std::array<DWORD, D3D9_SAMPLER_STATE_COUNT>& states)
{
    // samplerKnown_ marks samplers set at least once. Without it, a first set of states equal to
    // the array's starting contents would be skipped and the sampler would keep OpenGL's defaults.
    if (samplerKnown_[unit] && samplerStates_[unit] == states)
        return;
    const GLFunctions& gl = GL();
    const GLuint sampler = samplers_[unit];
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                         static_cast<GLint>(AddressMode(states[D3DSAMP_ADDRESSU])));
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                         static_cast<GLint>(AddressMode(states[D3DSAMP_ADDRESSV])));
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_R,
                         static_cast<GLint>(AddressMode(states[D3DSAMP_ADDRESSW])));
    gl.SamplerParameteri(
        sampler, GL_TEXTURE_MIN_FILTER,
        static_cast<GLint>(MinificationFilter(states[D3DSAMP_MINFILTER], states[D3DSAMP_MIPFILTER])));
    gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                         static_cast<GLint>(MagnificationFilter(states[D3DSAMP_MAGFILTER])));
    // The border colour is a packed D3DCOLOR, but the LOD bias below is a float stored as bits and
    // the maximum mip level a plain integer, so each is converted differently.
    const std::array<float, 4> border = ColourOf(states[D3DSAMP_BORDERCOLOR]);
    gl.SamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border.data());
    gl.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, D3D9DwordToFloat(states[D3DSAMP_MIPMAPLODBIAS]));
    // Direct3D's "max mip level" is the largest level used, i.e. OpenGL's smallest level of detail.
    gl.SamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(states[D3DSAMP_MAXMIPLEVEL]));
    samplerStates_[unit] = states;
    samplerKnown_[unit] = true;
}

} // namespace d3d9gl
