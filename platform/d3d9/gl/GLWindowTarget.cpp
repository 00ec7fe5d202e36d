// The back buffer in the window. Presenting an image means copying it onto the window, a full-screen
// pass of its own every frame; so once the back buffer has been presented (whose picture is then
// undefined) or its colour cleared whole, its picture lives in the window's own back buffer, where
// the draws that follow go (rows bottom first, so the picture stands the right way up) and the swap
// alone shows it. Anything else that uses the image itself (a draw with depth or stencil, other
// targets beside it, reads, writes, copies) first brings the picture back into the image, which then
// works as before, until the next present.

#include "platform/d3d9/D3D9Enums.h"
#include "platform/d3d9/D3D9Results.h"
#include "platform/d3d9/core/DeviceState.h"
#include "platform/d3d9/core/SurfaceImpl.h"
#include "platform/d3d9/gl/GLBackend.h"

#include <algorithm>

namespace d3d9gl
{
namespace
{
bool UsesDepthOrStencil(const d3d9core::DeviceState& state)
{
    return state.depthStencil &&
           (state.renderStates[D3DRS_ZENABLE] != D3DZB_FALSE || state.renderStates[D3DRS_STENCILENABLE]);
}

bool HasExtraTargets(const d3d9core::DeviceState& state)
{
    return std::any_of(state.extraTargets.begin(), state.extraTargets.end(),
                       [](const d3d9core::SurfaceImpl* extra) { return extra != nullptr; });
}
} // namespace

bool GLBackend::WindowHolds(const GLStorage& storage) const
{
    if (!storage.presented || !windowIsRgba8_ || keepsPictureAfterPresent_ ||
        storage.glFormat.internalFormat != GL_RGBA8)
        return false;
    int width = 0;
    int height = 0;
    context_->DrawableSize(width, height);
    return static_cast<UINT>(width) == storage.LevelWidth(0) &&
           static_cast<UINT>(height) == storage.LevelHeight(0);
}

bool GLBackend::DrawsInWindow(const d3d9core::DeviceState& state, const GLStorage& colour) const
{
    return colour.inWindow && state.renderTarget->Level() == 0 && !HasExtraTargets(state) &&
           !UsesDepthOrStencil(state) && WindowHolds(colour);
}

bool GLBackend::ClearsInWindow(const d3d9core::TargetBinding& target, const std::vector<RECT>& rects,
                               DWORD flags) const
{
    const auto* colour = static_cast<const GLStorage*>(target.colour);
    const bool alone = std::all_of(target.extraColour.begin(), target.extraColour.end(),
                                   [](const d3d9core::Storage* extra) { return extra == nullptr; });
    if (!colour || target.colourLevel != 0 || !alone || !WindowHolds(*colour))
        return false;
    return colour->inWindow || ((flags & D3DCLEAR_TARGET) && CoversWhole(rects, *colour));
}

DWORD GLBackend::ClearWindowColour(GLStorage& backBuffer, const std::vector<RECT>& rects, DWORD flags,
                                   D3DCOLOR colour)
{
    backBuffer.inWindow = true;
    if (!(flags & D3DCLEAR_TARGET))
        return flags;
    backBuffer.imageHoldsPicture = false;
    if (CoversWhole(rects, backBuffer))
    {
        backBuffer.windowClearPending = true;
        backBuffer.windowClearColour = colour;
        return flags & ~static_cast<DWORD>(D3DCLEAR_TARGET);
    }
    BindWindow(backBuffer);
    state_.SetColourMask(0xF);
    SetClearColour(GL(), colour);
    for (const RECT& r : rects)
    {
        state_.SetScissor(true, TargetRect(Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}));
        GL().Clear(GL_COLOR_BUFFER_BIT);
    }
    return flags & ~static_cast<DWORD>(D3DCLEAR_TARGET);
}

void GLBackend::BindWindow(GLStorage& backBuffer)
{
    state_.BindDrawFramebuffer(0);
    windowRows_ = static_cast<GLint>(backBuffer.LevelHeight(0));
    state_.SetWindowRows(true);
    backBuffer.imageHoldsPicture = false;
    if (!backBuffer.windowClearPending)
        return;
    backBuffer.windowClearPending = false;
    const D3DCOLOR colour = backBuffer.windowClearColour;
    state_.SetColourMask(0xF);
    state_.SetScissor(false);
    SetClearColour(GL(), colour);
    GL().Clear(GL_COLOR_BUFFER_BIT);
}

void GLBackend::BindImageRows()
{
    windowRows_ = 0;
    state_.SetWindowRows(false);
}

void GLBackend::TakeFromWindow(GLStorage& storage)
{
    if (!storage.inWindow)
        return;
    storage.inWindow = false;
    const GLuint framebuffer = framebuffers_.Get(storage, 0, nullptr);
    if (!framebuffer)
        return;
    state_.BindDrawFramebuffer(framebuffer);
    state_.SetScissor(false);
    const GLFunctions& gl = GL();
    if (storage.windowClearPending)
    {
        storage.windowClearPending = false;
        const D3DCOLOR colour = storage.windowClearColour;
        state_.SetColourMask(0xF);
        SetClearColour(GL(), colour);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        return;
    }
    if (storage.imageHoldsPicture)
        return;
    const auto width = static_cast<GLint>(storage.LevelWidth(0));
    const auto height = static_cast<GLint>(storage.LevelHeight(0));
    state_.BindReadFramebuffer(0);
    gl.ReadBuffer(GL_BACK);
    gl.BlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void GLBackend::TakeFromWindow(d3d9core::Storage* storage)
{
    if (storage)
        TakeFromWindow(static_cast<GLStorage&>(*storage));
}

Rect GLBackend::TargetRect(const Rect& rect) const
{
    if (windowRows_ == 0)
        return rect;
    return Rect{rect.x, windowRows_ - rect.y - rect.height, rect.width, rect.height};
}

HRESULT GLBackend::Present(d3d9core::Storage& backBuffer)
{
    Enter();
    DeleteSpareImages();
    auto& storage = static_cast<GLStorage&>(backBuffer);
    storage.presented = true;
    if (storage.inWindow && WindowHolds(storage))
    {
        if (storage.windowClearPending)
            BindWindow(storage);
        context_->Swap();
        return D3D_OK;
    }
    TakeFromWindow(storage);
    const GLuint framebuffer = framebuffers_.Get(storage, 0, nullptr);
    if (!framebuffer)
        return D3DERR_DRIVERINTERNALERROR;
    int width = 0;
    int height = 0;
    context_->DrawableSize(width, height);
    const auto sourceWidth = static_cast<GLint>(storage.LevelWidth(0));
    const auto sourceHeight = static_cast<GLint>(storage.LevelHeight(0));
    state_.BindReadFramebuffer(framebuffer);
    state_.BindDrawFramebuffer(0);
    state_.SetScissor(false);
    // The back buffer holds its top row first; the window's first row is its bottom one.
    const GLenum filter = width == sourceWidth && height == sourceHeight ? GL_NEAREST : GL_LINEAR;
    GL().BlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, height, width, 0, GL_COLOR_BUFFER_BIT, filter);
    context_->Swap();
    // What the back buffer holds after a present is undefined, so the next frame may as well start in
    // the window; until it draws there, the image still holds the picture, and a frame that needs the
    // image takes it back without a copy.
    storage.inWindow = WindowHolds(storage);
    storage.imageHoldsPicture = true;
    return D3D_OK;
}

} // namespace d3d9gl
