#pragma once

// Framebuffer objects for each combination of colour image and depth surface used, made on first use.

#include "platform/d3d9/gl/GLFunctions.h"

#include <vector>

namespace d3d9gl
{

class GLState;
class GLStorage;

class GLFramebuffers
{
public:
    GLFramebuffers(const GLFunctions& gl, GLState& state) : gl_(gl), state_(state) {}

    // The framebuffer drawing into level `level` of `colour` (and `depth`, which may be null);
    // 0 when OpenGL reports the combination incomplete.
    GLuint Get(const GLStorage& colour, GLint level, const GLStorage* depth);
    // Deletes every framebuffer that uses a texture or renderbuffer about to be deleted.
    void Forget(GLuint name, bool renderbuffer);
    void DeleteAll();

private:
    struct Entry
    {
        GLuint colour;
        GLint level;
        GLuint depth;
        GLuint framebuffer;
    };

    GLuint Make(const GLStorage& colour, GLint level, const GLStorage* depth);

    const GLFunctions& gl_;
    GLState& state_;
    std::vector<Entry> entries_;
};

} // namespace d3d9gl
