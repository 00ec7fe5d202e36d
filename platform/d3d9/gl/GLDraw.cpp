/*
 * Turns one Direct3D draw call into OpenGL calls. Draw passes the calls that CanExpandInstances
 * accepts to DrawExpanded; for the rest it binds targets, applies state, picks a program, binds
 * vertices and indices and issues the draw, in that order. BindVertexInput works on a vertex array
 * kept per vertex declaration and specifies again only the attributes whose source differs from
 * that array's last draw. Vertices and indices from user memory are uploaded first, and the
 * offsets they land at flow into the attribute pointers and the draw's index offset.
 */
#include "platform/d3d9/D3D9Results.h"
#include "platform/d3d9/core/BufferImpl.h"
#include "platform/d3d9/core/DeviceState.h"
#include "platform/d3d9/core/DrawCall.h"
#include "platform/d3d9/core/ShaderProgramImpl.h"
#include "platform/d3d9/core/TextureImpl.h"
#include "platform/d3d9/core/VertexDeclarationImpl.h"
#include "platform/d3d9/gl/GLBackend.h"
#include "platform/d3d9/gl/GLFixedFunction.h"
#include "platform/d3d9/gl/GLInstanceExpansion.h"
#include "platform/d3d9/gl/GLMapping.h"

namespace d3d9gl
{
namespace
{
// A stream frequency holds two flag bits above a count. Clearing both leaves the count:
// 0x80000001, instance data with a step of 1, gives 1.
constexpr UINT kFrequencyValueMask = ~(D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA);

// Where one attribute's data comes from. `name` is used for binding and `serial` for comparing
// with the cached binding: OpenGL may give a deleted buffer's name to a new one, so an equal name
// does not prove an equal buffer.
struct Source
{
    GLuint name;
    std::uint64_t serial;
    std::uintptr_t offset;
    GLsizei stride;
    GLuint divisor;
};

// Direct3D reads the same element for every vertex of a stream of stride 0, where OpenGL would take
// the elements as packed; a divisor no instance index reaches keeps OpenGL on the first element.
GLuint DivisorOf(const d3d9core::DrawCall& call, const d3d9core::StreamSource& stream)
{
    // Tested first, so a stream of stride 0 stays on its first element even when it is flagged as
    // instance data.
    if (stream.stride == 0)
        return 0xFFFFFFFFu;
    // A divisor of 2 gives instances 0 and 1 the first element and instances 2 and 3 the second.
    // In a draw that is not instanced the flag is ignored and the stream advances per vertex.
    if (call.instanced && (stream.frequency & D3DSTREAMSOURCE_INSTANCEDATA))
        return stream.frequency & kFrequencyValueMask;
    return 0;
}

// Mesa lays out the attributes of a vertex array that has not changed between draws more than four
// times as one vertex buffer per buffer they share, and those of one that has as one vertex buffer per
// attribute; each layout is a vertex stage of its own to compile. Our arrays change from draw to draw
// (streams at new offsets), so each would get its second vertex stage a few frames into play. Changing
// a new array's first attribute back and forth around empty draws before its first real draw puts
// it in the later layout at once: one vertex stage per program and declaration.
constexpr int kChangesBeforeSettled = 5;

void SettleVertexArray(const GLFunctions& gl, GLuint location, const AttributeFormat& format,
                       const Source& source)
{
    // Round 0 draws with the pointer as it stands, rounds 1 and 3 move it by 16 bytes, and rounds
    // 2 and 4 put it back. The number of rounds has to stay odd: an even one would end on the
    // moved offset while the cached binding still holds the true one, and later draws would read
    // 16 bytes too far.
    for (int i = 0; i < kChangesBeforeSettled; ++i)
    {
        if (i > 0)
        {
            // The moved offset may lie past the end of the data; with a count of 0 no vertex is
            // fetched from it.
            const std::uintptr_t offset = source.offset + (i % 2 ? 16u : 0u);
            gl.VertexAttribPointer(location, format.size, format.type, format.normalised, source.stride,
                                   reinterpret_cast<const void*>(offset));
        }
        gl.DrawArrays(GL_POINTS, 0, 0);
    }
}

// The fixed-function shader samples through a sampler2D, so a texture of another target counts as
// no texture, just like an empty stage.
bool StageZeroIs2D(const d3d9core::DeviceState& state)
{
    d3d9core::TextureResource* texture = state.textureResources[0];
    return texture && static_cast<GLStorage&>(texture->GetStorage()).target == GL_TEXTURE_2D;
}
} // namespace

// Makes the vertex array on the first request and leaves it with the declaration, which owns it.
// Later draws with that declaration find the same array and its cached bindings.
GLVertexArray& GLBackend::VertexArrayFor(d3d9core::VertexDeclarationImpl& declaration)
{
    std::unique_ptr<d3d9core::BackendObject>& data = declaration.BackendData();
    if (!data)
    {
        GLuint name = 0;
        GL().GenVertexArrays(1, &name);
        data = std::make_unique<GLVertexArray>(*this, name);
    }
    return static_cast<GLVertexArray&>(*data);
}

bool GLBackend::UseProgram(const d3d9core::DeviceState& state, bool transformedVertices)
{
    const bool alphaTest = AlphaTestActive(state);
    if (!state.program)
    {
        // Created on first need, so a device that draws only with its own programs never makes it.
        if (!fixedFunction_)
            fixedFunction_ = std::make_unique<GLFixedFunction>(*this);
        return fixedFunction_->Use(state, transformedVertices, StageZeroIs2D(state), alphaTest);
    }
    // Core OpenGL has no alpha test state, so the test is a choice between two variants of the
    // program.
    GLProgramVariant* variant = Variant(*static_cast<GLProgram*>(state.program->Gpu()), alphaTest);
    if (!variant)
        return false;
    // In OpenGL 3.3 glUniform writes to the program in use, so the variant is made current before
    // the uploads.
    state_.UseProgram(variant->name);
    UploadUniforms(*state.program, *variant);
    UploadConventions(*variant, state);
    return true;
}

// Sets indexOffset, in bytes, only for indexed draws. The caller has to ensure that each stream
// the declaration reads has a buffer, except stream 0 with user vertices, and that an index buffer
// is set for indexed draws without user indices.
HRESULT GLBackend::BindVertexInput(const d3d9core::DrawCall& call, const d3d9core::DeviceState& state,
                                   std::uintptr_t& indexOffset)
{
    const GLFunctions& gl = GL();
    GLVertexArray& vertexArray = VertexArrayFor(*state.declaration);
    state_.BindVertexArray(vertexArray.name);
    std::uintptr_t userOffset = 0;
    if (call.userVertices)
        userOffset = userVertices_->Upload(call.userVertices, call.userVertexBytes);
    const auto sourceOf = [&](const d3d9core::DeclAttribute& attribute)
    {
        // User vertices replace stream 0 only; attributes of other streams still read the device's
        // buffers. An upload placed at byte 256 puts an attribute with offset 12 at 268.
        if (attribute.stream == 0 && call.userVertices)
            return Source{userVertices_->Name(), userVertices_->Serial(), userOffset + attribute.offset,
                          static_cast<GLsizei>(call.userStride), 0};
        const d3d9core::StreamSource& stream = state.streams[attribute.stream];
        const auto* buffer = static_cast<const GLBuffer*>(stream.buffer->Data().Gpu());
        return Source{buffer->name, buffer->serial, std::uintptr_t{stream.offset} + attribute.offset,
                      static_cast<GLsizei>(stream.stride), DivisorOf(call, stream)};
    };
    for (const d3d9core::DeclAttribute& attribute : state.declaration->Attributes())
    {
        const Source source = sourceOf(attribute);
        const auto location = static_cast<GLuint>(attribute.location);
        AttributeBinding& cached = vertexArray.attributes[location];
        // A negative cached stride marks an attribute this array has not set up yet. The real
        // stride is stored below, so enabling happens once per array.
        if (cached.stride < 0)
            gl.EnableVertexAttribArray(location);
        if (cached.buffer != source.serial || cached.offset != source.offset ||
            cached.stride != source.stride)
        {
            // glVertexAttribPointer captures the buffer bound at that moment, so the bind has to
            // come first.
            state_.BindArrayBuffer(source.name);
            const AttributeFormat format = AttributeFormatOf(attribute.type);
            gl.VertexAttribPointer(location, format.size, format.type, format.normalised, source.stride,
                                   reinterpret_cast<const void*>(source.offset));
            cached.buffer = source.serial;
            cached.offset = source.offset;
            cached.stride = source.stride;
        }
        // Compared apart from the pointer: a stream can change between per-vertex and per-instance
        // reading without moving.
        if (cached.divisor != source.divisor)
        {
            gl.VertexAttribDivisor(location, source.divisor);
            cached.divisor = source.divisor;
        }
    }
    if (!vertexArray.settled && !state.declaration->Attributes().empty())
    {
        const d3d9core::DeclAttribute& first = state.declaration->Attributes().front();
        const Source source = sourceOf(first);
        // The loop above may have left another attribute's buffer bound, and settling sets the
        // pointer again.
        state_.BindArrayBuffer(source.name);
        SettleVertexArray(gl, static_cast<GLuint>(first.location), AttributeFormatOf(first.type), source);
        vertexArray.settled = true;
    }
    if (!call.indexed)
        return D3D_OK;
    GLuint elementName = 0;
    std::uint64_t elementSerial = 0;
    if (call.userIndices)
    {
        indexOffset = userIndices_->Upload(call.userIndices, call.userIndexBytes);
        elementName = userIndices_->Name();
        elementSerial = userIndices_->Serial();
    }
    else
    {
        const auto* buffer = static_cast<const GLBuffer*>(state.indices->Data().Gpu());
        // Start index 100 with 16-bit indices gives byte 200. Widening before the multiplication
        // keeps a large start from wrapping at 32 bits on 64-bit platforms.
        indexOffset = std::uintptr_t{call.startIndex} * state.indices->IndexBytes();
        elementName = buffer->name;
        elementSerial = buffer->serial;
    }
    // The element buffer binding belongs to the vertex array in OpenGL, so it is cached per array
    // and changed while that array is bound.
    if (vertexArray.elementBuffer != elementSerial)
    {
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementName);
        vertexArray.elementBuffer = elementSerial;
    }
    return D3D_OK;
}

HRESULT GLBackend::Draw(const d3d9core::DrawCall& call, d3d9core::DeviceState& state)
{
    Enter();
    if (expandInstances_ && CanExpandInstances(call, state, static_cast<unsigned>(largestBufferTexels_)))
        return DrawExpanded(call, state);
    HRESULT hr = BindTargets(state);
    if (FAILED(hr))
        return hr;
    pointGuard_ = PointGuardOf(call, state);
    ApplyViewport(state);
    ApplyRenderStates(state);
    ApplyTextures(state);
    if (!UseProgram(state, state.declaration->HasTransformedPosition()))
        return D3DERR_DRIVERINTERNALERROR;
    if (call.type == D3DPT_POINTLIST)
        ApplyPointSize(state);
    std::uintptr_t indexOffset = 0;
    hr = BindVertexInput(call, state, indexOffset);
    if (FAILED(hr))
        return hr;
    const GLFunctions& gl = GL();
    const GLenum mode = PrimitiveMode(call.type);
    const auto count = static_cast<GLsizei>(call.vertexCount);
    if (!call.indexed)
    {
        gl.DrawArrays(mode, static_cast<GLint>(call.startVertex), count);
        return D3D_OK;
    }
    const GLenum type = call.indexFormat == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // With an element buffer bound, OpenGL takes this pointer as a byte offset into it.
    const void* indices = reinterpret_cast<const void*>(indexOffset);
    // baseVertex is added to each index after it is fetched: index 5 with base 100 reads vertex
    // 105.
    if (call.instanced)
        gl.DrawElementsInstancedBaseVertex(mode, count, type, indices,
                                           static_cast<GLsizei>(call.instanceCount), call.baseVertex);
    else
        gl.DrawElementsBaseVertex(mode, count, type, indices, call.baseVertex);
    return D3D_OK;
}

} // namespace d3d9gl
