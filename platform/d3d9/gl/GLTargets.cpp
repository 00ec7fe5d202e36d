#include "platform/d3d9/D3D9Enums.h"
#include "platform/d3d9/D3D9Results.h"
#include "platform/d3d9/core/DeviceState.h"
#include "platform/d3d9/core/SurfaceImpl.h"
#include "platform/d3d9/gl/GLBackend.h"

namespace d3d9gl
{
namespace
{
Rect RectOf(const RECT& r)
{
    return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

GLColourAttachments AttachmentsOf(const d3d9core::TargetBinding& target)
{
    GLColourAttachments colours{};
    colours[0] = GLColourAttachment{static_cast<const GLStorage*>(target.colour),
                                    static_cast<GLint>(target.colourLevel)};
    for (std::size_t i = 0; i < target.extraColour.size(); ++i)
        colours[i + 1] = GLColourAttachment{static_cast<const GLStorage*>(target.extraColour[i]),
                                            static_cast<GLint>(target.extraLevel[i])};
    return colours;
}

// Whether this clear writes the stencil, and at which value; keeps the surface's record of its stencil.
// A depth clear takes a stencil along that holds one value (or none the caller gave it): the result
// is the same, and the driver clears both in one fill.
bool ClearsStencil(GLStorage& depth, const std::vector<RECT>& rects, DWORD flags, DWORD& stencil)
{
    using Content = GLStorage::StencilContent;
    if (!(depth.Format().caps & d3d9core::kFormatStencil))
        return false;
    if (flags & D3DCLEAR_STENCIL)
    {
        const bool staysUniform =
            depth.stencilContent == Content::Undefined ||
            (depth.stencilContent == Content::Uniform && depth.stencilValue == stencil) ||
            CoversWhole(rects, depth);
        depth.stencilContent = staysUniform ? Content::Uniform : Content::Written;
        depth.stencilValue = stencil;
        return true;
    }
    if (!(flags & D3DCLEAR_ZBUFFER) || depth.stencilContent == Content::Written)
        return false;
    if (depth.stencilContent == Content::Undefined)
        depth.stencilValue = 0;
    depth.stencilContent = Content::Uniform;
    stencil = depth.stencilValue;
    return true;
}

} // namespace

bool CoversWhole(const std::vector<RECT>& rects, const GLStorage& storage)
{
    const auto width = static_cast<LONG>(storage.LevelWidth(0));
    const auto height = static_cast<LONG>(storage.LevelHeight(0));
    for (const RECT& r : rects)
        if (r.left <= 0 && r.top <= 0 && r.right >= width && r.bottom >= height)
            return true;
    return false;
}

void SetClearColour(const GLFunctions& gl, D3DCOLOR colour)
{
    const auto channel = [colour](unsigned shift)
    { return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f; };
    gl.ClearColor(channel(16), channel(8), channel(0), channel(24));
}

HRESULT GLBackend::Clear(const d3d9core::TargetBinding& target, const std::vector<RECT>& rects, DWORD flags,
                         D3DCOLOR colour, float z, DWORD stencil)
{
    Enter();
    auto* colourStorage = static_cast<GLStorage*>(target.colour);
    auto* depthStorage = static_cast<GLStorage*>(target.depth);
    GLuint framebuffer = 0;
    if (ClearsInWindow(target, rects, flags))
    {
        flags = ClearWindowColour(*colourStorage, rects, flags, colour);
        if (!depthStorage || !(flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
            return D3D_OK;
        framebuffer = framebuffers_.GetDepthOnly(*depthStorage);
    }
    else
    {
        TakeFromWindow(target.colour);
        for (d3d9core::Storage* extra : target.extraColour)
            TakeFromWindow(extra);
        // Every bound render target is cleared, as its framebuffer draws into all of them.
        framebuffer = framebuffers_.Get(AttachmentsOf(target), depthStorage);
    }
    if (!framebuffer)
        return D3DERR_INVALIDCALL;
    state_.BindDrawFramebuffer(framebuffer);
    const GLFunctions& gl = GL();
    GLbitfield mask = 0;
    // A clear writes every channel, whatever the write masks of the render states say.
    if (flags & D3DCLEAR_TARGET)
    {
        state_.SetColourMask(0xF);
        SetClearColour(gl, colour);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_ZBUFFER) && depthStorage)
    {
        state_.SetDepth(false, true, GL_LESS);
        gl.ClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (depthStorage && ClearsStencil(*depthStorage, rects, flags, stencil))
    {
        state_.SetStencil(false, StencilFace{}, StencilFace{}, 0xFFFFFFFFu);
        gl.ClearStencil(static_cast<GLint>(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    const auto width = static_cast<LONG>(colourStorage->LevelWidth(target.colourLevel));
    const auto height = static_cast<LONG>(colourStorage->LevelHeight(target.colourLevel));
    for (const RECT& rect : rects)
    {
        // A clear of the whole target goes without the scissor test, which lets the driver clear fast.
        const bool whole = rect.left == 0 && rect.top == 0 && rect.right == width && rect.bottom == height;
        state_.SetScissor(!whole, RectOf(rect));
        gl.Clear(mask);
    }
    return D3D_OK;
}

HRESULT GLBackend::Blit(d3d9core::Storage& source, UINT sourceLevel, const RECT& sourceRect,
                        d3d9core::Storage& destination, UINT destinationLevel, const RECT& destinationRect,
                        D3DTEXTUREFILTERTYPE filter)
{
    Enter();
    auto& from = static_cast<GLStorage&>(source);
    auto& to = static_cast<GLStorage&>(destination);
    if (from.target != GL_TEXTURE_2D || to.target != GL_TEXTURE_2D)
        return D3DERR_INVALIDCALL;
    TakeFromWindow(from);
    TakeFromWindow(to);
    const GLuint readFramebuffer = framebuffers_.Get(from, static_cast<GLint>(sourceLevel), nullptr);
    const GLuint drawFramebuffer = framebuffers_.Get(to, static_cast<GLint>(destinationLevel), nullptr);
    if (!readFramebuffer || !drawFramebuffer)
        return D3DERR_INVALIDCALL;
    state_.BindReadFramebuffer(readFramebuffer);
    state_.BindDrawFramebuffer(drawFramebuffer);
    state_.SetScissor(false);
    const GLFunctions& gl = GL();
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    // Both images keep their top row first, so rectangles map without flipping.
    gl.BlitFramebuffer(sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom,
                       destinationRect.left, destinationRect.top, destinationRect.right,
                       destinationRect.bottom, GL_COLOR_BUFFER_BIT,
                       filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    return D3D_OK;
}

HRESULT GLBackend::BindTargets(const d3d9core::DeviceState& state)
{
    auto& colour = static_cast<GLStorage&>(state.renderTarget->GetStorage());
    if (DrawsInWindow(state, colour))
    {
        BindWindow(colour);
        return D3D_OK;
    }
    TakeFromWindow(colour);
    for (const d3d9core::SurfaceImpl* extra : state.extraTargets)
        if (extra)
            TakeFromWindow(static_cast<GLStorage&>(extra->GetStorage()));
    BindImageRows();
    GLColourAttachments colours{};
    colours[0] = GLColourAttachment{static_cast<const GLStorage*>(&state.renderTarget->GetStorage()),
                                    static_cast<GLint>(state.renderTarget->Level())};
    for (std::size_t i = 0; i < state.extraTargets.size(); ++i)
    {
        if (const d3d9core::SurfaceImpl* extra = state.extraTargets[i])
            colours[i + 1] = GLColourAttachment{static_cast<const GLStorage*>(&extra->GetStorage()),
                                                static_cast<GLint>(extra->Level())};
    }
    auto* depth = state.depthStencil ? static_cast<GLStorage*>(&state.depthStencil->GetStorage()) : nullptr;
    const GLuint framebuffer = framebuffers_.Get(colours, depth);
    if (!framebuffer)
        return D3DERR_INVALIDCALL;
    state_.BindDrawFramebuffer(framebuffer);
    return D3D_OK;
}

} // namespace d3d9gl
