/*
 * Keeps one framebuffer object per combination of colour and depth attachments, so that each is
 * built and checked for completeness once. Get reduces the attachments to OpenGL names and levels,
 * searches entries_ and calls Make on a miss. Because entries match by name, Forget has to run
 * when a texture or renderbuffer goes away; otherwise a reused name would find a framebuffer made
 * for the old object. state_ is told of each framebuffer before it is deleted.
 */
#include "platform/d3d9/gl/GLFramebuffers.h"

#include "platform/d3d9/gl/GLObjects.h"

#include <algorithm>

namespace d3d9gl
{

// Fills slot 0 and leaves the others empty, so single targets share the entries of the general
// form.
GLuint GLFramebuffers::Get(const GLStorage& colour, GLint level, const GLStorage* depth)
{
    GLColourAttachments colours{};
    colours[0] = GLColourAttachment{&colour, level};
    return Get(colours, depth);
}

GLuint GLFramebuffers::Get(const GLColourAttachments& colours, const GLStorage* depth)
{
    std::array<GLuint, kDrawBuffers> names{};
    std::array<GLint, kDrawBuffers> levels{};
    for (GLuint i = 0; i < kDrawBuffers; ++i)
    {
        names[i] = colours[i].storage ? colours[i].storage->name : 0;
        // An empty slot gets level 0 whatever it came with, so a leftover level cannot split one
        // combination into two entries.
        levels[i] = colours[i].storage ? colours[i].level : 0;
    }
    const GLuint depthName = depth ? depth->name : 0;
    const auto matches = [&](const Entry& entry)
    { return entry.colours == names && entry.levels == levels && entry.depth == depthName; };
    // Draws come in runs into the same targets: the last one found is tried first.
    if (lastFound_ < entries_.size() && matches(entries_[lastFound_]))
        return entries_[lastFound_].framebuffer;
    for (std::size_t i = 0; i < entries_.size(); ++i)
    {
        if (!matches(entries_[i]))
            continue;
        // This index can go stale when Forget erases entries; the bounds test and full comparison
        // above cover that.
        lastFound_ = i;
        return entries_[i].framebuffer;
    }
    // A failed combination is not stored, so the next request tries it again.
    const GLuint framebuffer = Make(colours, depth);
    if (framebuffer)
        entries_.push_back(Entry{names, levels, depthName, framebuffer});
    return framebuffer;
}

// Leaves the new framebuffer bound for drawing, or framebuffer 0 on failure. A hit in Get binds
// nothing, so callers cannot rely on either.
GLuint GLFramebuffers::Make(const GLColourAttachments& colours, const GLStorage* depth)
{
    GLuint framebuffer = 0;
    gl_.GenFramebuffers(1, &framebuffer);
    state_.BindDrawFramebuffer(framebuffer);
    std::array<GLenum, kDrawBuffers> drawBuffers{};
    GLsizei drawBufferCount = 0;
    for (GLuint i = 0; i < kDrawBuffers; ++i)
    {
        drawBuffers[i] = GL_NONE;
        if (!colours[i].storage)
            continue;
        gl_.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D,
                                 colours[i].storage->name, colours[i].level);
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
        // Counts up to the last used slot, gaps included: targets in slots 0 and 2 give 3, with
        // GL_NONE for slot 1.
        drawBufferCount = static_cast<GLsizei>(i + 1);
    }
    // A framebuffer writes only its first attachment unless told otherwise.
    if (drawBufferCount > 1)
        gl_.DrawBuffers(drawBufferCount, drawBuffers.data());
    // In OpenGL 3.3 a draw buffer that names a missing attachment makes the framebuffer
    // incomplete, so depth alone needs colour output off.
    if (drawBufferCount == 0)
        gl_.DrawBuffer(GL_NONE);
    if (depth)
    {
        const GLenum attachment = depth->glFormat.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        gl_.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth->name);
    }
    // Slot 0 must be filled if any colour slot is; a depth surface alone is enough only when no
    // colour slot is used.
    const bool attached = colours[0].storage || (depth && drawBufferCount == 0);
    if (attached && gl_.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return framebuffer;
    state_.ForgetFramebuffer(framebuffer);
    gl_.DeleteFramebuffers(1, &framebuffer);
    state_.BindDrawFramebuffer(0);
    return 0;
}

// Textures and renderbuffers have separate names in OpenGL, so texture 7 and renderbuffer 7 can
// both exist and the flag says which is meant. The name must not be 0, which marks empty slots in
// the entries.
void GLFramebuffers::Forget(GLuint name, bool renderbuffer)
{
    const auto uses = [name, renderbuffer](const Entry& e)
    {
        if (renderbuffer)
            return e.depth == name;
        return std::find(e.colours.begin(), e.colours.end(), name) != e.colours.end();
    };
    // The framebuffers are deleted before the erase, which drops the only record of their names.
    for (const Entry& entry : entries_)
    {
        if (uses(entry))
        {
            state_.ForgetFramebuffer(entry.framebuffer);
            gl_.DeleteFramebuffers(1, &entry.framebuffer);
        }
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), uses), entries_.end());
}

void GLFramebuffers::DeleteAll()
{
    for (const Entry& entry : entries_)
    {
        state_.ForgetFramebuffer(entry.framebuffer);
        gl_.DeleteFramebuffers(1, &entry.framebuffer);
    }
    entries_.clear();
}

} // namespace d3d9gl
