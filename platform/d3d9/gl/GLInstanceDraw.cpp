// Instanced draws made one plain draw (see GLInstanceExpansion.h).
#include "platform/d3d9/D3D9Results.h"
#include "platform/d3d9/core/BufferImpl.h"
#include "platform/d3d9/core/DeviceState.h"
#include "platform/d3d9/core/DrawCall.h"
#include "platform/d3d9/core/ShaderProgramImpl.h"
#include "platform/d3d9/core/VertexDeclarationImpl.h"
#include "platform/d3d9/gl/GLBackend.h"
#include "platform/d3d9/gl/GLInstanceExpansion.h"
#include "platform/d3d9/gl/GLMapping.h"

namespace d3d9gl
{

// The view is kept on the GLBuffer and made again only when the wanted format changes, as when an
// index buffer is drawn with 16-bit indices and later with 32-bit ones.
void GLBackend::BindWords(GLuint unit, GLBuffer& buffer, GLenum format)
{
    const GLFunctions& gl = GL();
    if (buffer.wordTexture && buffer.wordFormat != format)
    {
        // The state cache must drop the name before it is deleted: OpenGL may hand the same name
        // out again, and a stale entry could pass for the new texture.
        state_.ForgetTexture(buffer.wordTexture);
        gl.DeleteTextures(1, &buffer.wordTexture);
        buffer.wordTexture = 0;
    }
    if (!buffer.wordTexture)
    {
        gl.GenTextures(1, &buffer.wordTexture);
        // TexBuffer acts on the bound texture, so the binding has to come first.
        state_.BindTexture(unit, GL_TEXTURE_BUFFER, buffer.wordTexture);
        // The texture names the buffer object, so storage the buffer is given later is seen too.
        gl.TexBuffer(GL_TEXTURE_BUFFER, format, buffer.name);
        buffer.wordFormat = format;
        return;
    }
    state_.BindTexture(unit, GL_TEXTURE_BUFFER, buffer.wordTexture);
}

// Takes only draws CanExpandInstances accepts: the program, declaration, indices and stream
// buffers are used here without null checks.
HRESULT GLBackend::DrawExpanded(const d3d9core::DrawCall& call, d3d9core::DeviceState& state)
{
    HRESULT hr = BindTargets(state);
    if (FAILED(hr))
        return hr;
    pointGuard_ = PointGuardOf(call, state);
    ApplyViewport(state);
    ApplyRenderStates(state);
    ApplyTextures(state);
    GLProgramVariant* variant = ExpandedVariant(*static_cast<GLProgram*>(state.program->Gpu()),
                                                *state.declaration, AlphaTestActive(state));
    if (!variant)
        return D3DERR_DRIVERINTERNALERROR;
    state_.UseProgram(variant->name);
    UploadUniforms(*state.program, *variant);
    UploadConventions(*variant, state);
    if (call.type == D3DPT_POINTLIST)
        ApplyPointSize(state);
    for (GLuint s = 0; s < kExpandedStreams; ++s)
    {
        if (!state.declaration->UsesStream(s))
            continue;
        BindWords(kFirstInstanceFetchUnit + s, *static_cast<GLBuffer*>(state.streams[s].buffer->Data().Gpu()),
                  GL_R32UI);
    }
    // The indices take the unit after the streams' four. The format makes each texel one index, so
    // the shader adds the first index without scaling it.
    BindWords(kFirstInstanceFetchUnit + kExpandedStreams,
              *static_cast<GLBuffer*>(state.indices->Data().Gpu()),
              call.indexFormat == D3DFMT_INDEX32 ? GL_R32UI : GL_R16UI);
    const ExpandedDrawPlacement placement = PlaceExpandedDraw(call, state);
    const GLFunctions& gl = GL();
    gl.Uniform4iv(variant->streamPlacesLocation, static_cast<GLsizei>(kExpandedStreams),
                  &placement.streams[0][0]);
    gl.Uniform4iv(variant->expandedDrawLocation, 1, placement.draw);
    // A core profile draws only with a vertex array object bound, even when no array feeds the
    // shader.
    if (!emptyVertexArray_)
        gl.GenVertexArrays(1, &emptyVertexArray_);
    state_.BindVertexArray(emptyVertexArray_);
    // Six indices and ten instances become 60 vertices, numbered 0 to 59; the shader divides that
    // number by six to find its instance.
    gl.DrawArrays(PrimitiveMode(call.type), 0, static_cast<GLsizei>(call.instanceCount * call.vertexCount));
    return D3D_OK;
}

} // namespace d3d9gl
