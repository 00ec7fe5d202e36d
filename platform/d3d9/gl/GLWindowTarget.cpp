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

void GLBackend::HoldWindowClear(GLStorage& backBuffer, GLClear clear)
{
    backBuffer.inWindow = true;
    if (clear.mask == 0)
        return;
    backBuffer.imageHoldsPicture = false;
    clear.framebuffer = 0;
    clear.windowRows = static_cast<GLint>(backBuffer.LevelHeight(0));
    pendingClears_.Hold(std::move(clear));
}

void GLBackend::BindWindow(GLStorage& backBuffer)
{
    windowRows_ = static_cast<GLint>(backBuffer.LevelHeight(0));
    state_.SetWindowRows(true);
    backBuffer.imageHoldsPicture = false;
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
    // Nothing has been drawn in the window since its held clears: one that covers the whole picture
    // leaves nothing of the window's to copy.
    std::vector<GLClear> clears = pendingClears_.Take(0);
    const bool overwritten =
        std::any_of(clears.begin(), clears.end(), [](const GLClear& clear) { return clear.coversImages; });
    if (!overwritten && !storage.imageHoldsPicture)
    {
        const auto width = static_cast<GLint>(storage.LevelWidth(0));
        const auto height = static_cast<GLint>(storage.LevelHeight(0));
        state_.BindReadFramebuffer(0);
        state_.BindDrawFramebuffer(framebuffer);
        state_.SetScissor(false);
        GL().ReadBuffer(GL_BACK);
        GL().BlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        batches_.Copy();
        ++presentPaths_.takenBack;
    }
    for (GLClear& clear : clears)
    {
        clear.framebuffer = framebuffer;
        clear.windowRows = 0;
        pendingClears_.Hold(std::move(clear));
    }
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
    auto& storage = static_cast<GLStorage&>(backBuffer);
    storage.presented = true;
    const bool fromWindow = storage.inWindow && WindowHolds(storage);
    if (!fromWindow)
        TakeFromWindow(storage);
    // A depth surface cleared whole every frame and drawn against in none keeps its clear held, to be
    // replaced by the next frame's: the clear alone would cost the driver a batch of work.
    pendingClears_.Touch(storage.name, false);
    pendingClears_.DoAllButWhole();
    DeleteSpareImages();
    if (fromWindow)
    {
        batches_.Copy();
        context_->Swap();
        ++presentPaths_.swaps;
        return D3D_OK;
    }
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
    batches_.Copy();
    context_->Swap();
    ++presentPaths_.copies;
    // What the back buffer holds after a present is undefined, so the next frame may as well start in
    // the window; until it draws there, the image still holds the picture, and a frame that needs the
    // image takes it back without a copy.
    storage.inWindow = WindowHolds(storage);
    storage.imageHoldsPicture = true;
    return D3D_OK;
}

} // namespace d3d9gl
