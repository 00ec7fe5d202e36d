/*
 * Filters state changes on their way to OpenGL: the setters compare the wanted value with the
 * member that mirrors it, call OpenGL only when they differ, and then store the new value.
 * Parameters of a switched-off feature, such as blend factors or the scissor rectangle, are
 * neither sent nor stored, so the mirror still tells what OpenGL really holds when the feature
 * comes back. Initialise has to run first on a new context, and the Forget methods keep the mirror
 * true when objects are deleted. A direct OpenGL call that changes mirrored state would make later
 * setters skip calls that are needed.
 */
#include "platform/d3d9/gl/GLState.h"

#include <algorithm>

namespace d3d9gl
{

// Expects a fresh context: the cached members are not reset here, and values such as the enabled
// capabilities and the depth mask are taken to be those OpenGL starts with. Dithering is on in a
// new context and has no cached member, so it is switched off once.
void GLState::Initialise(bool clipControl)
{
    clipControl_ = clipControl;
    if (clipControl)
        gl_.ClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Direct3D's front faces are clockwise on screen. Both ways of flipping y put them at the same
    // window positions, but the upper-left origin of clip control also reverses OpenGL's sense of
    // winding, so they count as clockwise there and counter-clockwise where the shaders flip y.
    gl_.FrontFace(clipControl ? GL_CW : GL_CCW);
    // OpenGL's default alignment of 4 would take a row of 5 bytes to occupy 8; with 1, rows may
    // follow each other without padding.
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.DepthFunc(depthFunction_);
    gl_.Disable(GL_DITHER);
    SetSpriteOrigin();
}

// The caller passes the member that mirrors this capability, and it is updated here, so callers
// can read it afterwards as the new state.
void GLState::Toggle(GLenum capability, bool& cached, bool wanted)
{
    if (cached == wanted)
        return;
    if (wanted)
        gl_.Enable(capability);
    else
        gl_.Disable(capability);
    cached = wanted;
}

void GLState::SetBlend(const BlendState& blend)
{
    Toggle(GL_BLEND, blend_.enabled, blend.enabled);
    // Toggle has already recorded the switch-off. The factors and equations were not sent, so
    // blend_ must keep the old ones, or the next enabled blend would be compared with values
    // OpenGL never got.
    if (!blend.enabled)
        return;
    if (blend.sourceColour != blend_.sourceColour || blend.destinationColour != blend_.destinationColour ||
        blend.sourceAlpha != blend_.sourceAlpha || blend.destinationAlpha != blend_.destinationAlpha)
        gl_.BlendFuncSeparate(blend.sourceColour, blend.destinationColour, blend.sourceAlpha,
                              blend.destinationAlpha);
    if (blend.colourEquation != blend_.colourEquation || blend.alphaEquation != blend_.alphaEquation)
        gl_.BlendEquationSeparate(blend.colourEquation, blend.alphaEquation);
    blend_ = blend;
}

void GLState::SetBlendColour(const std::array<float, 4>& colour)
{
    if (colour == blendColour_)
        return;
    gl_.BlendColor(colour[0], colour[1], colour[2], colour[3]);
    blendColour_ = colour;
}

void GLState::SetColourMask(unsigned mask)
{
    // One call sets every buffer, so it may be skipped only if all of them hold the mask. With
    // masks F, F, 0, F a request for F still has to be sent, for the third buffer's sake.
    if (std::all_of(colourMasks_.begin(), colourMasks_.end(), [mask](unsigned m) { return m == mask; }))
        return;
    gl_.ColorMask((mask & 1u) != 0, (mask & 2u) != 0, (mask & 4u) != 0, (mask & 8u) != 0);
    colourMasks_.fill(mask);
}

void GLState::SetColourMask(GLuint drawBuffer, unsigned mask)
{
    // An index past the last draw buffer is ignored, which also keeps it from reading outside the
    // array.
    if (drawBuffer >= kDrawBuffers || mask == colourMasks_[drawBuffer])
        return;
    gl_.ColorMaski(drawBuffer, (mask & 1u) != 0, (mask & 2u) != 0, (mask & 4u) != 0, (mask & 8u) != 0);
    colourMasks_[drawBuffer] = mask;
}

void GLState::SetDepth(bool test, bool write, GLenum function)
{
    Toggle(GL_DEPTH_TEST, depthTest_, test);
    if (write != depthWrite_)
    {
        gl_.DepthMask(write ? GL_TRUE : GL_FALSE);
        depthWrite_ = write;
    }
    if (function != depthFunction_)
    {
        gl_.DepthFunc(function);
        depthFunction_ = function;
    }
}

void GLState::SetDepthBias(float slope, float units)
{
    Toggle(GL_POLYGON_OFFSET_FILL, polygonOffset_, slope != 0.0f || units != 0.0f);
    // Toggle has just updated polygonOffset_, so this tests the new state. A zero bias only
    // switches the offset off and leaves the last slope and units in OpenGL and in the cache.
    if (polygonOffset_ && (slope != offsetSlope_ || units != offsetUnits_))
    {
        gl_.PolygonOffset(slope, units);
        offsetSlope_ = slope;
        offsetUnits_ = units;
    }
}

void GLState::SetStencil(bool enabled, const StencilFace& front, const StencilFace& back, GLuint writeMask)
{
    Toggle(GL_STENCIL_TEST, stencil_, enabled);
    // The write mask is kept up to date even with the test off, because OpenGL applies it to
    // stencil clears as well as to draws.
    if (writeMask != stencilWriteMask_)
    {
        gl_.StencilMaskSeparate(GL_FRONT_AND_BACK, writeMask);
        stencilWriteMask_ = writeMask;
    }
    if (!enabled)
        return;
    // Function and operations go out through separate calls, each only if its own three values
    // changed; the cache is overwritten after both comparisons, which need the old values.
    const auto apply = [this](GLenum face, const StencilFace& wanted, StencilFace& cached)
    {
        if (wanted.function != cached.function || wanted.reference != cached.reference ||
            wanted.mask != cached.mask)
            gl_.StencilFuncSeparate(face, wanted.function, wanted.reference, wanted.mask);
        if (wanted.fail != cached.fail || wanted.depthFail != cached.depthFail || wanted.pass != cached.pass)
            gl_.StencilOpSeparate(face, wanted.fail, wanted.depthFail, wanted.pass);
        cached = wanted;
    };
    apply(GL_FRONT, front, front_);
    apply(GL_BACK, back, back_);
}

void GLState::SetCull(GLenum face)
{
    Toggle(GL_CULL_FACE, cull_, face != GL_NONE);
    // GL_NONE is no valid argument for CullFace, so it only turns culling off and cullFace_ keeps
    // the face last sent.
    if (face != GL_NONE && face != cullFace_)
    {
        gl_.CullFace(face);
        cullFace_ = face;
    }
}

void GLState::SetPolygonMode(GLenum mode)
{
    if (mode == polygonMode_)
        return;
    gl_.PolygonMode(GL_FRONT_AND_BACK, mode);
    polygonMode_ = mode;
}

void GLState::SetScissor(bool enabled, const Rect& rect)
{
    Toggle(GL_SCISSOR_TEST, scissor_, enabled);
    // The cached rectangle starts at -1 in all fields, which no valid rectangle equals, so the
    // first enabled one is sent.
    if (enabled && !(rect == scissorRect_))
    {
        gl_.Scissor(rect.x, rect.y, rect.width, rect.height);
        scissorRect_ = rect;
    }
}

void GLState::SetViewport(const Rect& rect, float minZ, float maxZ)
{
    // A new context's viewport depends on its window, so the cache starts with an impossible
    // rectangle and the first call gets through. The depth range starts at -1 for the same effect.
    if (!(rect == viewport_))
    {
        gl_.Viewport(rect.x, rect.y, rect.width, rect.height);
        viewport_ = rect;
    }
    if (minZ != minZ_ || maxZ != maxZ_)
    {
        gl_.DepthRange(minZ, maxZ);
        minZ_ = minZ;
        maxZ_ = maxZ;
    }
}

void GLState::SetWindowRows(bool window)
{
    // windowRows_ starts false, matching the image orientation Initialise sets up, so a first call
    // with false has nothing to send.
    if (window == windowRows_)
        return;
    windowRows_ = window;
    // The window needs no flip of y: clip control keeps its usual origin (winding stays clockwise,
    // as the origin's change reverses it along with the rows), or else the shaders leave y alone and
    // the front faces are clockwise in OpenGL's own terms.
    if (clipControl_)
        gl_.ClipControl(window ? GL_LOWER_LEFT : GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    else
        gl_.FrontFace(window ? GL_CW : GL_CCW);
    SetSpriteOrigin();
}

void GLState::SetSpriteOrigin()
{
    // A point sprite's texture coordinates start at its top-left corner on screen, as Direct3D's do:
    // that is OpenGL's upper left in the window and its lower left in an image, whose first row is
    // Direct3D's top one (clip control's origin does not move them).
    gl_.PointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, windowRows_ ? GL_UPPER_LEFT : GL_LOWER_LEFT);
}

void GLState::SetPointSize(bool fromProgram, float size)
{
    Toggle(GL_PROGRAM_POINT_SIZE, programPointSize_, fromProgram);
    // OpenGL ignores the fixed size while the program writes its own, so a change made meanwhile
    // waits until the fixed size is used again.
    if (!fromProgram && size != pointSize_)
    {
        gl_.PointSize(size);
        pointSize_ = size;
    }
}

void GLState::UseProgram(GLuint program)
{
    if (program != program_)
    {
        gl_.UseProgram(program);
        program_ = program;
    }
}

void GLState::BindVertexArray(GLuint vertexArray)
{
    if (vertexArray != vertexArray_)
    {
        gl_.BindVertexArray(vertexArray);
        vertexArray_ = vertexArray;
    }
}

void GLState::BindArrayBuffer(GLuint buffer)
{
    if (buffer != arrayBuffer_)
    {
        gl_.BindBuffer(GL_ARRAY_BUFFER, buffer);
        arrayBuffer_ = buffer;
    }
}

void GLState::BindDrawFramebuffer(GLuint framebuffer)
{
    if (framebuffer != drawFramebuffer_)
    {
        gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        drawFramebuffer_ = framebuffer;
    }
}

void GLState::BindReadFramebuffer(GLuint framebuffer)
{
    if (framebuffer != readFramebuffer_)
    {
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        readFramebuffer_ = framebuffer;
    }
}

// The unit indexes the cache arrays unchecked, so it must be below kTextureUnits. For texture 0
// the target does not matter in the comparison: an empty unit is empty whichever target is asked
// for.
void GLState::BindTexture(GLuint unit, GLenum target, GLuint texture)
{
    if (textures_[unit] == texture && (texture == 0 || textureTargets_[unit] == target))
        return;
    // BindTexture acts on the active unit, so that has to be switched first; it stays switched
    // afterwards and activeUnit_ remembers it.
    if (activeUnit_ != unit)
    {
        gl_.ActiveTexture(GL_TEXTURE0 + unit);
        activeUnit_ = unit;
    }
    // Unbinding must clear the target that was bound, which may differ from the one asked for.
    const GLenum bindTarget = texture == 0 && textures_[unit] != 0 ? textureTargets_[unit] : target;
    gl_.BindTexture(bindTarget, texture);
    textures_[unit] = texture;
    textureTargets_[unit] = bindTarget;
}

void GLState::BindSampler(GLuint unit, GLuint sampler)
{
    if (samplers_[unit] != sampler)
    {
        gl_.BindSampler(unit, sampler);
        samplers_[unit] = sampler;
    }
}

// Deleting a texture unbinds it from the current context, and OpenGL may give its name to a new
// one. A stale entry would make BindTexture take the new texture for bound already. The texture
// may sit in several units, so all are searched.
void GLState::ForgetTexture(GLuint texture)
{
    for (GLuint& bound : textures_)
    {
        if (bound == texture)
            bound = 0;
    }
}

void GLState::ForgetBuffer(GLuint buffer)
{
    if (arrayBuffer_ == buffer)
        arrayBuffer_ = 0;
}

void GLState::ForgetProgram(GLuint program)
{
    if (program_ == program)
        program_ = 0;
}

void GLState::ForgetVertexArray(GLuint vertexArray)
{
    if (vertexArray_ == vertexArray)
        vertexArray_ = 0;
}

// One framebuffer can be bound for drawing and reading at once, so both entries are checked.
// OpenGL falls back to framebuffer 0 for a deleted one, which is what the cache then says.
void GLState::ForgetFramebuffer(GLuint framebuffer)
{
    if (drawFramebuffer_ == framebuffer)
        drawFramebuffer_ = 0;
    if (readFramebuffer_ == framebuffer)
        readFramebuffer_ = 0;
}

} // namespace d3d9gl
