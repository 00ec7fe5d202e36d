#include "platform/d3d9/gl/GLFramebuffers.h"

#include "platform/d3d9/gl/GLObjects.h"
#include "platform/d3d9/gl/GLState.h"

#include <algorithm>

namespace d3d9gl
{

GLuint GLFramebuffers::Get(const GLStorage& colour, GLint level, const GLStorage* depth)
{
    const GLuint depthName = depth ? depth->name : 0;
    for (const Entry& entry : entries_)
    {
        if (entry.colour == colour.name && entry.level == level && entry.depth == depthName)
            return entry.framebuffer;
    }
    const GLuint framebuffer = Make(colour, level, depth);
    if (framebuffer)
        entries_.push_back(Entry{colour.name, level, depthName, framebuffer});
    return framebuffer;
}

GLuint GLFramebuffers::Make(const GLStorage& colour, GLint level, const GLStorage* depth)
{
    GLuint framebuffer = 0;
    gl_.GenFramebuffers(1, &framebuffer);
    state_.BindDrawFramebuffer(framebuffer);
    gl_.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour.name, level);
    if (depth)
    {
        const GLenum attachment = depth->glFormat.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        gl_.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth->name);
    }
    if (gl_.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return framebuffer;
    state_.ForgetFramebuffer(framebuffer);
    gl_.DeleteFramebuffers(1, &framebuffer);
    state_.BindDrawFramebuffer(0);
    return 0;
}

void GLFramebuffers::Forget(GLuint name, bool renderbuffer)
{
    const auto uses = [name, renderbuffer](const Entry& e)
    { return renderbuffer ? e.depth == name : e.colour == name; };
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
