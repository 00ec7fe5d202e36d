/*
 * Clears, copies between and binds render targets. Clear does not reach the driver itself: it
 * describes the work in a GLClear and holds it, for the window or in pendingClears_, and Blit and
 * BindTargets deal with held clears before they use the images concerned. Alongside, each clear
 * updates the depth surface's record of its stencil, which decides whether a depth-only clear may
 * include the stencil. That record changes while the GLClear is built, so a clear must be built
 * once and only when it will be held.
 */
#include "platform/d3d9/D3D9Enums.h"
#include "platform/d3d9/D3D9Results.h"
#include "platform/d3d9/core/DeviceState.h"
#include "platform/d3d9/core/SurfaceImpl.h"
#include "platform/d3d9/core/TextureImpl.h"
#include "platform/d3d9/gl/GLBackend.h"

namespace d3d9gl
{
namespace
{
Rect RectOf(const RECT& r)
{
    return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Slot 0 is the main render target and the extra ones follow, shifted by one. An unbound extra
// keeps its slot with a null storage, so slot numbers stay those of the draw buffers.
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
        // The stencil still holds one value if it had none worth keeping, if it already held this
        // one, or if a rectangle covers the whole surface. Clearing half of a surface from 0 to 1
        // leaves two values, hence Written. This has to be worked out before stencilValue is
        // overwritten below.
        const bool staysUniform =
            depth.stencilContent == Content::Undefined ||
            (depth.stencilContent == Content::Uniform && depth.stencilValue == stencil) ||
            CoversWhole(rects, depth);
        depth.stencilContent = staysUniform ? Content::Uniform : Content::Written;
        depth.stencilValue = stencil;
        return true;
    }
    // Written stencil values must survive a clear that names only depth, so that one leaves the
    // stencil out.
    if (!(flags & D3DCLEAR_ZBUFFER) || depth.stencilContent == Content::Written)
        return false;
    // Undefined contents may become anything, so 0 is picked and recorded, and the surface counts
    // as uniform from here on.
    if (depth.stencilContent == Content::Undefined)
        depth.stencilValue = 0;
    depth.stencilContent = Content::Uniform;
    // Hands the recorded value back through the reference, replacing what the caller passed.
    // Rewriting a uniform stencil with its own value changes nothing, so this holds for partial
    // rectangles too.
    stencil = depth.stencilValue;
    return true;
}

// The names the held clear compares images by.
void NameAttachments(const GLColourAttachments& attachments, const GLStorage* depth, GLClear& clear)
{
    // Empty slots are skipped and keep the defaults of GLClear.
    for (std::size_t i = 0; i < attachments.size(); ++i)
    {
        if (const GLStorage* storage = attachments[i].storage)
        {
            clear.colours[i] = storage->name;
            clear.levels[i] = attachments[i].level;
        }
    }
    clear.depth = depth ? depth->name : 0;
}

bool CoversLevel(const RECT& rect, const GLStorage& storage, UINT level)
{
    // A rectangle reaching past the edges still covers the level. The size compared is that of the
    // bound mip level, not of the whole texture.
    return rect.left <= 0 && rect.top <= 0 && rect.right >= static_cast<LONG>(storage.LevelWidth(level)) &&
           rect.bottom >= static_cast<LONG>(storage.LevelHeight(level));
}

// Whether the rectangle reaches every texel of every image the framebuffer has attached.
bool CoversImages(const RECT& rect, const GLColourAttachments& attachments, const GLStorage* depth)
{
    for (const GLColourAttachment& attachment : attachments)
    {
        if (attachment.storage &&
            !CoversLevel(rect, *attachment.storage, static_cast<UINT>(attachment.level)))
            return false;
    }
    // The depth surface can be larger than the colour targets: 640x480 covers a colour image of
    // that size but not a 1024x768 depth surface, and the answer is then false.
    return !depth || CoversLevel(rect, *depth, 0);
}

float Channel(D3DCOLOR colour, unsigned shift)
{
    return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f;
}

// A clear of the images attached, as the driver is to get it (its framebuffer left to the caller);
// keeps the depth surface's record of its stencil.
GLClear MakeClear(const GLColourAttachments& attachments, GLStorage* depth, const std::vector<RECT>& rects,
                  DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    GLClear clear;
    NameAttachments(attachments, depth, clear);
    if (flags & D3DCLEAR_TARGET)
    {
        clear.colour = {Channel(colour, 16), Channel(colour, 8), Channel(colour, 0), Channel(colour, 24)};
        clear.mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_ZBUFFER) && depth)
    {
        clear.z = z;
        clear.mask |= GL_DEPTH_BUFFER_BIT;
    }
    // The stencil bit can be set although the flags name only depth, and the value may then come
    // from the surface's record. stencil is a copy, so the caller's value is untouched.
    if (depth && ClearsStencil(*depth, rects, flags, stencil))
    {
        clear.stencil = static_cast<GLint>(stencil);
        clear.mask |= GL_STENCIL_BUFFER_BIT;
    }
    // The clear takes its size from the first colour target, or from the depth surface if there is
    // none, so one of the two has to be present.
    const GLStorage& sized = attachments[0].storage ? *attachments[0].storage : *depth;
    const auto level = static_cast<UINT>(attachments[0].storage ? attachments[0].level : 0);
    const auto width = static_cast<LONG>(sized.LevelWidth(level));
    const auto height = static_cast<LONG>(sized.LevelHeight(level));
    clear.width = static_cast<GLsizei>(width);
    clear.height = static_cast<GLsizei>(height);
    for (const RECT& rect : rects)
    {
        clear.rects.push_back(RectOf(rect));
        // Unlike coversImages, this asks for exactly the size found above and looks at no other
        // attachment. One entry is added per rectangle, so rects and whole share their indices.
        clear.whole.push_back(rect.left == 0 && rect.top == 0 && rect.right == width &&
                              rect.bottom == height);
        clear.coversImages = clear.coversImages || CoversImages(rect, attachments, depth);
    }
    return clear;
}
} // namespace

// A single rectangle has to cover level 0 by itself: two halves that do so together return false,
// as does an empty list. A false answer only costs the caller a shortcut.
bool CoversWhole(const std::vector<RECT>& rects, const GLStorage& storage)
{
    const auto width = static_cast<LONG>(storage.LevelWidth(0));
    const auto height = static_cast<LONG>(storage.LevelHeight(0));
    for (const RECT& r : rects)
        if (r.left <= 0 && r.top <= 0 && r.right >= width && r.bottom >= height)
            return true;
    return false;
}

HRESULT GLBackend::Clear(const d3d9core::TargetBinding& target, const std::vector<RECT>& rects, DWORD flags,
                         D3DCOLOR colour, float z, DWORD stencil)
{
    Enter();
    auto* colourStorage = static_cast<GLStorage*>(target.colour);
    auto* depthStorage = static_cast<GLStorage*>(target.depth);
    // Every bound render target is cleared, as its framebuffer draws into all of them.
    GLColourAttachments attachments = AttachmentsOf(target);
    GLuint framebuffer = 0;
    if (ClearsInWindow(target, rects, flags))
    {
        // Only the colour part goes to the window. The depth storage is passed as null so that its
        // stencil record is not updated here and then again below.
        HoldWindowClear(*colourStorage,
                        MakeClear(attachments, nullptr, rects, flags & D3DCLEAR_TARGET, colour, z, stencil));
        // The window has no depth of its own: the depth surface is cleared in a framebuffer of its own.
        flags &= ~static_cast<DWORD>(D3DCLEAR_TARGET);
        // Nothing is left to do if only colour was asked for or no depth surface is bound.
        if (!depthStorage || !(flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
            return D3D_OK;
        framebuffer = framebuffers_.GetDepthOnly(*depthStorage);
        // The colour part is already held, so the attachments are emptied: MakeClear then takes
        // its size from the depth surface and names no colour image.
        attachments = GLColourAttachments{};
    }
    else
    {
        TakeFromWindow(target.colour);
        for (d3d9core::Storage* extra : target.extraColour)
            TakeFromWindow(extra);
        framebuffer = framebuffers_.Get(attachments, depthStorage);
    }
    // Checked before MakeClear, which changes the stencil record; otherwise the record would
    // describe a clear that was never held.
    if (!framebuffer)
        return D3DERR_INVALIDCALL;
    GLClear clear = MakeClear(attachments, depthStorage, rects, flags, colour, z, stencil);
    clear.framebuffer = framebuffer;
    pendingClears_.Hold(std::move(clear));
    return D3D_OK;
}

HRESULT GLBackend::Blit(d3d9core::Storage& source, UINT sourceLevel, const RECT& sourceRect,
                        d3d9core::Storage& destination, UINT destinationLevel, const RECT& destinationRect,
                        D3DTEXTUREFILTERTYPE filter)
{
    Enter();
    auto& from = static_cast<GLStorage&>(source);
    auto& to = static_cast<GLStorage&>(destination);
    // Only 2D textures are copied this way; an image kept as a renderbuffer is refused before
    // anything is bound.
    if (from.target != GL_TEXTURE_2D || to.target != GL_TEXTURE_2D)
        return D3DERR_INVALIDCALL;
    TakeFromWindow(from);
    TakeFromWindow(to);
    const GLuint readFramebuffer = framebuffers_.Get(from, static_cast<GLint>(sourceLevel), nullptr);
    const GLuint drawFramebuffer = framebuffers_.Get(to, static_cast<GLint>(destinationLevel), nullptr);
    if (!readFramebuffer || !drawFramebuffer)
        return D3DERR_INVALIDCALL;
    // A clear still held for either image belongs before the copy: the source would be read
    // without it, and the destination would lose the copied pixels to it later.
    pendingClears_.Touch(from.name, false);
    pendingClears_.Touch(to.name, false);
    state_.BindReadFramebuffer(readFramebuffer);
    state_.BindDrawFramebuffer(drawFramebuffer);
    // OpenGL clips a framebuffer blit to the scissor rectangle, so one left from an earlier draw
    // would cut the copy short.
    state_.SetScissor(false);
    const GLFunctions& gl = GL();
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    // Both images keep their top row first, so rectangles map without flipping.
    gl.BlitFramebuffer(sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom,
                       destinationRect.left, destinationRect.top, destinationRect.right,
                       destinationRect.bottom, GL_COLOR_BUFFER_BIT,
                       filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    batches_.Copy();
    return D3D_OK;
}

HRESULT GLBackend::BindTargets(const d3d9core::DeviceState& state)
{
    // A render target must be set, as it is dereferenced unchecked; the extra targets and the
    // depth surface may be null.
    auto& colour = static_cast<GLStorage&>(state.renderTarget->GetStorage());
    const bool inWindow = DrawsInWindow(state, colour);
    if (!inWindow)
    {
        TakeFromWindow(colour);
        for (const d3d9core::SurfaceImpl* extra : state.extraTargets)
            if (extra)
                TakeFromWindow(static_cast<GLStorage&>(extra->GetStorage()));
    }
    GLColourAttachments colours{};
    colours[0] = GLColourAttachment{&colour, static_cast<GLint>(state.renderTarget->Level())};
    for (std::size_t i = 0; i < state.extraTargets.size(); ++i)
    {
        if (const d3d9core::SurfaceImpl* extra = state.extraTargets[i])
            colours[i + 1] = GLColourAttachment{static_cast<const GLStorage*>(&extra->GetStorage()),
                                                static_cast<GLint>(extra->Level())};
    }
    // The window has no depth: a draw goes there only while it neither tests nor writes one.
    auto* depth = state.depthStencil && !inWindow ? static_cast<GLStorage*>(&state.depthStencil->GetStorage())
                                                  : nullptr;
    const GLuint framebuffer = inWindow ? 0 : framebuffers_.Get(colours, depth);
    // Framebuffer 0 is the window itself, so 0 means failure only when drawing into images.
    if (!inWindow && !framebuffer)
        return D3DERR_INVALIDCALL;
    // Held clears are dealt with before the draw's framebuffer is bound, so that this binding is
    // the one in force when the draw starts.
    if (!pendingClears_.Empty())
        DoClearsBeforeDraw(state, framebuffer, colours, depth);
    if (inWindow)
        BindWindow(colour);
    else
        BindImageRows();
    state_.BindDrawFramebuffer(framebuffer);
    batches_.Work(framebuffer);
    return D3D_OK;
}

void GLBackend::DoClearsBeforeDraw(const d3d9core::DeviceState& state, GLuint framebuffer,
                                   const GLColourAttachments& colours, const GLStorage* depth)
{
    // A draw samples these textures, so a clear held for one of them must not come after it. This
    // runs before the targets are considered, and it looks at every bound texture whether or not
    // the shaders read it.
    for (d3d9core::TextureResource* texture : state.textureResources)
    {
        if (texture)
            pendingClears_.Touch(static_cast<GLStorage&>(texture->GetStorage()).name, false);
    }
    // Serves only to carry the attachment names in the form held clears use for comparison; it is
    // never held as a clear itself.
    GLClear drawn;
    NameAttachments(colours, depth, drawn);
    pendingClears_.BeforeDrawInto(framebuffer, drawn.colours, drawn.depth);
}

} // namespace d3d9gl
