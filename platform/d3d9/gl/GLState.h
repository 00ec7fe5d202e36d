#pragma once

// The OpenGL state of one context as the backend last set it, so that a change reaches OpenGL only
// when it is one. Every state change of the backend goes through here.

#include "platform/d3d9/gl/GLFunctions.h"

#include <array>

namespace d3d9gl
{

// The units draws sample from; one more is kept for uploads, so they never disturb a draw's bindings,
// and after it the units of the buffers an instanced draw made plain reads (its streams', then its
// indices').
inline constexpr GLuint kDrawTextureUnits = 16;
inline constexpr GLuint kUploadTextureUnit = kDrawTextureUnits;
inline constexpr GLuint kFirstInstanceFetchUnit = kUploadTextureUnit + 1;
inline constexpr GLuint kInstanceFetchUnits = 5;
inline constexpr GLuint kTextureUnits = kFirstInstanceFetchUnit + kInstanceFetchUnits;
// The colour attachments a draw writes at most (Direct3D's four render targets).
inline constexpr GLuint kDrawBuffers = 4;

struct BlendState
{
    bool enabled = false;
    GLenum sourceColour = GL_ONE, destinationColour = GL_ZERO, sourceAlpha = GL_ONE,
           destinationAlpha = GL_ZERO;
    GLenum colourEquation = GL_FUNC_ADD, alphaEquation = GL_FUNC_ADD;
    bool operator==(const BlendState&) const = default;
};

struct StencilFace
{
    GLenum function = GL_ALWAYS;
    GLint reference = 0;
    GLuint mask = 0xFFFFFFFFu;
    GLenum fail = GL_KEEP, depthFail = GL_KEEP, pass = GL_KEEP;
    bool operator==(const StencilFace&) const = default;
};

struct Rect
{
    GLint x = 0, y = 0;
    GLsizei width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

class GLState
{
public:
    explicit GLState(const GLFunctions& gl) : gl_(gl) {}
    // The state a new context starts with, made to match the cache.
    void Initialise(bool clipControl);
    // Whether clip space's top edge (y = 1) falls on the framebuffer's first row: clip control's
    // upper-left origin, in effect while draws go into images.
    bool ClipTopOnFirstRow() const { return clipControl_ && !windowRows_; }

    void SetBlend(const BlendState& blend);
    void SetBlendColour(const std::array<float, 4>& colour);
    // The write mask (D3DCOLORWRITEENABLE_* bits) of every draw buffer, or of one.
    void SetColourMask(unsigned mask);
    void SetColourMask(GLuint drawBuffer, unsigned mask);
    void SetDepth(bool test, bool write, GLenum function);
    void SetDepthBias(float slope, float units);
    void SetStencil(bool enabled, const StencilFace& front, const StencilFace& back, GLuint writeMask);
    void SetCull(GLenum face); // GL_NONE for no culling
    void SetPolygonMode(GLenum mode);
    void SetScissor(bool enabled, const Rect& rect = {});
    void SetViewport(const Rect& rect, float minZ, float maxZ);
    // Whether draws go into the window, whose rows run bottom first, rather than into an image that
    // keeps Direct3D's top row first.
    void SetWindowRows(bool window);
    // Points take their size from the vertex stage when it writes one, else this size in pixels.
    void SetPointSize(bool fromProgram, float size);

    void UseProgram(GLuint program);
    void BindVertexArray(GLuint vertexArray);
    void BindArrayBuffer(GLuint buffer);
    void BindDrawFramebuffer(GLuint framebuffer);
    void BindReadFramebuffer(GLuint framebuffer);
    void BindTexture(GLuint unit, GLenum target, GLuint texture);
    bool HasTexture(GLuint unit) const { return textures_[unit] != 0; }
    void BindSampler(GLuint unit, GLuint sampler);

    // Drops cached bindings of an object that is being deleted.
    void ForgetTexture(GLuint texture);
    void ForgetBuffer(GLuint buffer);
    void ForgetProgram(GLuint program);
    void ForgetVertexArray(GLuint vertexArray);
    void ForgetFramebuffer(GLuint framebuffer);

private:
    void SetSpriteOrigin();
    void Toggle(GLenum capability, bool& cached, bool wanted);

    const GLFunctions& gl_;
    BlendState blend_;
    std::array<float, 4> blendColour_{0, 0, 0, 0};
    std::array<unsigned, kDrawBuffers> colourMasks_{0xF, 0xF, 0xF, 0xF};
    bool depthTest_ = false, depthWrite_ = true;
    GLenum depthFunction_ = GL_LESS;
    bool polygonOffset_ = false;
    float offsetSlope_ = 0.0f, offsetUnits_ = 0.0f;
    bool stencil_ = false;
    StencilFace front_, back_;
    GLuint stencilWriteMask_ = 0xFFFFFFFFu;
    bool cull_ = false;
    GLenum cullFace_ = GL_BACK;
    GLenum polygonMode_ = GL_FILL;
    bool clipControl_ = false;
    bool windowRows_ = false;
    bool programPointSize_ = false;
    float pointSize_ = 1.0f;
    bool scissor_ = false;
    Rect scissorRect_{-1, -1, -1, -1};
    Rect viewport_{-1, -1, -1, -1};
    float minZ_ = -1.0f, maxZ_ = -1.0f;
    GLuint program_ = 0, vertexArray_ = 0, arrayBuffer_ = 0;
    GLuint drawFramebuffer_ = 0, readFramebuffer_ = 0;
    GLuint activeUnit_ = 0;
    std::array<GLuint, kTextureUnits> textures_{};
    std::array<GLenum, kTextureUnits> textureTargets_{};
    std::array<GLuint, kTextureUnits> samplers_{};
};

} // namespace d3d9gl
