#pragma once

// Framebuffer objects for each combination of colour images and depth surface used, made on first use.

#include "platform/d3d9/gl/GLFunctions.h"
#include "platform/d3d9/gl/GLState.h"

#include <array>
#include <cstddef>
#include <vector>

namespace d3d9gl
{

class GLStorage;

// One level of a colour image drawn into; a null storage leaves the attachment point empty.
struct GLColourAttachment
{
    const GLStorage* storage = nullptr;
    GLint level = 0;
};

// Render targets 0 to 3 as colour attachments 0 to 3.
using GLColourAttachments = std::array<GLColourAttachment, kDrawBuffers>;

class GLFramebuffers
{
public:
    GLFramebuffers(const GLFunctions& gl, GLState& state) : gl_(gl), state_(state) {}

    // The framebuffer drawing into level `level` of `colour` (and `depth`, which may be null);
    // 0 when OpenGL reports the combination incomplete.
    GLuint Get(const GLStorage& colour, GLint level, const GLStorage* depth);
    // The same for several colour images at once; attachment 0 must be set.
    GLuint Get(const GLColourAttachments& colours, const GLStorage* depth);
    // The framebuffer drawing into a depth surface alone; 0 when OpenGL reports it incomplete.
    GLuint GetDepthOnly(const GLStorage& depth) { return Get(GLColourAttachments{}, &depth); }
    // Deletes every framebuffer that uses a texture or renderbuffer about to be deleted.
    void Forget(GLuint name, bool renderbuffer);
    void DeleteAll();

private:
    struct Entry
    {
        std::array<GLuint, kDrawBuffers> colours;
        std::array<GLint, kDrawBuffers> levels;
        GLuint depth;
        GLuint framebuffer;
    };

    GLuint Make(const GLColourAttachments& colours, const GLStorage* depth);

    const GLFunctions& gl_;
    GLState& state_;
    std::vector<Entry> entries_;
    std::size_t lastFound_ = 0;
};

} // namespace d3d9gl
