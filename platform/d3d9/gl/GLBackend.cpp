/*
 * Sets up and tears down the OpenGL side of a device and controls when its GL objects are deleted.
 * Names released on the owner thread are deleted at once; those from other threads wait in a
 * locked list until the next Enter, which also makes the context current. Render target images may
 * instead be kept as spares for reuse. Deletion ends in DeleteNow, which first clears the name out
 * of the backend's own records.
 */
#include "platform/d3d9/gl/GLBackend.h"

#include "platform/d3d9/core/BackendFactory.h"
#include "platform/d3d9/core/FormatInfo.h"
#include "platform/d3d9/gl/GLFixedFunction.h"

namespace d3d9gl
{
namespace
{
// GL_BACK_LEFT names a part of the default framebuffer, so that one must be bound for drawing
// here. A query that writes nothing leaves 0 bits and answers false, as does a window with 10-bit
// channels.
bool WindowIsRgba8(const GLFunctions& gl)
{
    for (const GLenum channel : {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                                 GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE})
    {
        GLint bits = 0;
        gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_BACK_LEFT, channel, &bits);
        if (bits != 8)
            return false;
    }
    return true;
}

// A swap leaves the window's back buffer undefined, as Direct3D allows for every swap effect but the
// copy.
bool KeepsPicture(D3DSWAPEFFECT swapEffect)
{
    return swapEffect == D3DSWAPEFFECT_COPY;
}
} // namespace

// pendingClears_ is given *rectFill_ and batches_, so both must stay declared before it. What
// needs a current context is made in the body, after MakeCurrent.
GLBackend::GLBackend(std::unique_ptr<GLContext> context, D3DSWAPEFFECT swapEffect)
    : context_(std::move(context)), state_(context_->GL()), framebuffers_(context_->GL(), state_),
      rectFill_(std::make_unique<GLRectFill>(context_->GL(), state_)),
      pendingClears_(context_->GL(), state_, batches_, *rectFill_),
      keepsPictureAfterPresent_(KeepsPicture(swapEffect))
{
    context_->MakeCurrent();
    state_.Initialise(context_->HasClipControl());
    userVertices_ = std::make_unique<GLStreamBuffer>(GL());
    userIndices_ = std::make_unique<GLStreamBuffer>(GL());
    // Each texture unit keeps one sampler object of its own, whose settings override those of the
    // texture bound there.
    GL().GenSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    for (GLuint unit = 0; unit < kDrawTextureUnits; ++unit)
        state_.BindSampler(unit, samplers_[unit]);
    expandInstances_ = context_->VerticesOnCallingThread();
    decodeDxt_ = context_->VerticesOnCallingThread() || !context_->HasS3TC();
    GL().GetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &largestBufferTexels_);
    // The range comes back as smallest and largest size; the largest stays 1 if the query writes
    // nothing.
    GLfloat pointSizes[2] = {1.0f, 1.0f};
    GL().GetFloatv(GL_POINT_SIZE_RANGE, pointSizes);
    maxPointSize_ = pointSizes[1];
    windowIsRgba8_ = WindowIsRgba8(GL());
}

// The GL objects are released by hand while the context is current, instead of being left to the
// members' destructors. Held clears are dropped, not carried out, and this comes before rectFill_
// goes because pendingClears_ was built on it.
GLBackend::~GLBackend()
{
    Enter();
    pendingClears_.DropAll();
    rectFill_.reset();
    fixedFunction_.reset();
    userVertices_.reset();
    userIndices_.reset();
    DeleteSpareImages();
    framebuffers_.DeleteAll();
    GL().DeleteSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    if (emptyVertexArray_)
    {
        state_.ForgetVertexArray(emptyVertexArray_);
        GL().DeleteVertexArrays(1, &emptyVertexArray_);
    }
    // Deletes names queued since the first Enter; the context goes next, and no later call could
    // do it.
    Enter();
}

void GLBackend::Enter()
{
    context_->MakeCurrent();
    std::vector<PendingDelete> pending;
    {
        // Only the swap happens under the lock, so a thread releasing an object never waits for
        // the GL deletions.
        std::lock_guard<std::mutex> lock(pendingMutex_);
        pending.swap(pending_);
    }
    for (const PendingDelete& item : pending)
        DeleteNow(item.kind, item.name, item.sync);
}

void GLBackend::DeleteObject(GLObjectKind kind, GLuint name, GLsync sync)
{
    if (!CallableHere())
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        pending_.push_back(PendingDelete{kind, name, sync});
        return;
    }
    context_->MakeCurrent();
    DeleteNow(kind, name, sync);
}

// Keep is asked last because an image it accepts must not be deleted here. If any condition fails
// or Keep refuses, the storage takes the ordinary way through DeleteObject.
void GLBackend::ReleaseStorage(const GLStorage& storage)
{
    const bool renderbuffer = storage.target == GL_RENDERBUFFER;
    const GLObjectKind kind = renderbuffer ? GLObjectKind::Renderbuffer : GLObjectKind::Texture;
    if (CallableHere() && IsTargetImage(storage.Desc()) && !storage.decodedBlocks &&
        spareImages_.Keep(ImageShape(storage.Desc(), storage.target), storage.name))
    {
        // The image stays bound where it is; only framebuffers naming the storage that goes are dropped.
        context_->MakeCurrent();
        // A clear still held for this image would otherwise land on the next target that takes it
        // over.
        pendingClears_.Forget(storage.name, renderbuffer);
        framebuffers_.Forget(storage.name, renderbuffer);
        return;
    }
    DeleteObject(kind, storage.name);
}

// Calls DeleteNow directly, so the context must already be current, as it is in the destructor
// after Enter.
void GLBackend::DeleteSpareImages()
{
    for (const GLSpareImages::Spare& spare : spareImages_.TakeAll())
        DeleteNow(spare.shape.target == GL_RENDERBUFFER ? GLObjectKind::Renderbuffer : GLObjectKind::Texture,
                  spare.name, nullptr);
}

// Records of a name are dropped before the object, since GL may hand the same number out again and
// a stale entry would then pass for the new object. Textures and renderbuffers are numbered
// separately, so the flag given to Forget tells texture 5 from renderbuffer 5. Only a sync uses
// `sync`; the other kinds use `name`.
void GLBackend::DeleteNow(GLObjectKind kind, GLuint name, GLsync sync)
{
    const GLFunctions& gl = GL();
    switch (kind)
    {
    case GLObjectKind::Texture:
        pendingClears_.Forget(name, false);
        framebuffers_.Forget(name, false);
        state_.ForgetTexture(name);
        gl.DeleteTextures(1, &name);
        break;
    case GLObjectKind::Renderbuffer:
        pendingClears_.Forget(name, true);
        framebuffers_.Forget(name, true);
        gl.DeleteRenderbuffers(1, &name);
        break;
    case GLObjectKind::Buffer:
        state_.ForgetBuffer(name);
        gl.DeleteBuffers(1, &name);
        break;
    case GLObjectKind::Program:
        state_.ForgetProgram(name);
        gl.DeleteProgram(name);
        break;
    case GLObjectKind::VertexArray:
        state_.ForgetVertexArray(name);
        gl.DeleteVertexArrays(1, &name);
        break;
    case GLObjectKind::Sync:
        gl.DeleteSync(sync);
        break;
    }
}

bool GLBackend::SupportsFormat(D3DFORMAT format, UINT caps) const
{
    const d3d9core::FormatInfo* info = d3d9core::FindFormat(format);
    // Every requested capability bit must be present: asking for bits 1 and 4 of a format that has
    // only 1 fails.
    if (!info || (info->caps & caps) != caps || !FindGLFormat(format))
        return false;
    return !(info->caps & d3d9core::kFormatCompressed) || context_->HasS3TC() || decodeDxt_;
}

HRESULT GLBackend::ConfigurePresentation(D3DPRESENT_PARAMETERS& parameters)
{
    Enter();
    pendingClears_.DoAll();
    // Zero sizes are filled in one by one and handed back to the caller: 0 x 600 in a window 800
    // wide becomes 800 x 600. Full-screen parameters go on unchanged.
    if (parameters.Windowed && (parameters.BackBufferWidth == 0 || parameters.BackBufferHeight == 0))
    {
        UINT width = 0;
        UINT height = 0;
        context_->WindowSize(width, height);
        if (parameters.BackBufferWidth == 0)
            parameters.BackBufferWidth = width;
        if (parameters.BackBufferHeight == 0)
            parameters.BackBufferHeight = height;
    }
    keepsPictureAfterPresent_ = KeepsPicture(parameters.SwapEffect);
    return context_->ApplyPresentation(parameters);
}

} // namespace d3d9gl

namespace d3d9core
{

// If the context cannot be created, its error is returned and `backend` is left untouched;
// otherwise the new backend owns the context.
HRESULT CreateGLBackend(HWND focusWindow, const D3DPRESENT_PARAMETERS& parameters,
                        std::unique_ptr<Backend>& backend)
{
    std::unique_ptr<d3d9gl::GLContext> context;
    HRESULT hr = d3d9gl::GLContext::Create(focusWindow, parameters.BackBufferWidth,
                                           parameters.BackBufferHeight, context);
    if (FAILED(hr))
        return hr;
    backend = std::make_unique<d3d9gl::GLBackend>(std::move(context), parameters.SwapEffect);
    return D3D_OK;
}

} // namespace d3d9core
