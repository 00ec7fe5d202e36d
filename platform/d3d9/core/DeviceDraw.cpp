/*
 * Turns the four Direct3D draw calls into a DrawCall, proves that the draw stays inside its vertex
 * and index data, and passes it to the backend. The entry points check arguments and ranges first,
 * then call RecordDraw and finally Draw, which flushes the bound buffers before the backend reads
 * them. Bindings come from the shared state_, which the two user memory draws also change by
 * clearing stream 0 and, when indexed, the index buffer. On a lost device a well-formed draw
 * reports success without drawing.
 */
#include "platform/d3d9/core/Binding.h"
#include "platform/d3d9/core/BufferImpl.h"
#include "platform/d3d9/core/DeviceImpl.h"
#include "platform/d3d9/core/DrawCall.h"
#include "platform/d3d9/core/DrawLog.h"
#include "platform/d3d9/core/ShaderProgramImpl.h"
#include "platform/d3d9/core/VertexDeclarationImpl.h"

#include <algorithm>
#include <cstring>

namespace d3d9core
{
namespace
{
// Strips the two flag bits from a stream frequency and leaves the number:
// D3DSTREAMSOURCE_INDEXEDDATA | 10 becomes 10.
constexpr UINT kFrequencyValueMask = ~(D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA);

// The last row needs only its attributes, not a full stride. With offset 16, stride 32, last row 3
// and attributes ending at byte 12, the end is 16 + 96 + 12 = 124, so a buffer of 124 bytes is
// enough. With 32-bit inputs the 64-bit sum cannot wrap.
bool RowsFit(ULONGLONG lastRow, UINT stride, UINT offset, UINT attributeEnd, UINT length)
{
    return static_cast<ULONGLONG>(offset) + lastRow * stride + attributeEnd <= length;
}

// For indices 7, 3, 9 this gives lowest 3 and highest 9. With a count of zero, lowest stays at the
// largest value of the type and highest at 0, so the results mean nothing unless count is nonzero.
template <typename Index> void ScanIndices(const BYTE* bytes, UINT count, UINT& lowest, UINT& highest)
{
    Index low = static_cast<Index>(~Index(0));
    Index high = 0;
    for (UINT i = 0; i < count; ++i)
    {
        Index value;
        // Copied rather than read through a cast pointer, since index data from a program's own
        // memory need not be aligned.
        std::memcpy(&value, bytes + static_cast<size_t>(i) * sizeof(Index), sizeof(Index));
        low = std::min(low, value);
        high = std::max(high, value);
    }
    lowest = low;
    highest = high;
}

void IndexRange(const BYTE* bytes, UINT count, D3DFORMAT format, UINT& lowest, UINT& highest)
{
    if (format == D3DFMT_INDEX32)
        ScanIndices<std::uint32_t>(bytes, count, lowest, highest);
    else
        ScanIndices<std::uint16_t>(bytes, count, lowest, highest);
}

UINT IndexBytes(D3DFORMAT format)
{
    return format == D3DFMT_INDEX32 ? 4u : 2u;
}

// A draw from user memory has only stream 0, its vertices `stride` bytes apart: the declaration may
// read nothing else.
bool ReadsOnlyUserStream(const VertexDeclarationImpl& declaration, UINT stride)
{
    // StreamEnds holds, for each stream, the byte where its attributes end, with 0 for a stream
    // that is not read. An end beyond the stride would make the last vertex read past the user
    // data.
    const auto& ends = declaration.StreamEnds();
    return ends[0] <= stride && std::none_of(ends.begin() + 1, ends.end(), [](UINT end) { return end != 0; });
}

// As in Direct3D, stream 0 is left unset after a draw from user memory.
void UnsetUserStream(StreamSource& stream)
{
    Rebind(stream.buffer, static_cast<VertexBufferImpl*>(nullptr));
    stream.offset = stream.stride = 0;
}
} // namespace

// The first stream flagged as indexed data decides the count. Zero means no stream has the flag,
// so the draw is not instanced.
UINT DeviceImpl::InstanceCount() const
{
    for (const StreamSource& stream : state_.streams)
    {
        if (stream.frequency & D3DSTREAMSOURCE_INDEXEDDATA)
            return stream.frequency & kFrequencyValueMask;
    }
    return 0;
}

// Checks every stream the declaration reads, and no other: a short buffer on an unread stream does
// not fail the draw. A stream that is read but has no buffer does.
HRESULT DeviceImpl::ValidateVertexStreams(const DrawCall& call, INT firstVertex, UINT lastVertex,
                                          bool skipStreamZero)
{
    if (firstVertex < 0)
        return D3DERR_INVALIDCALL;
    const auto& ends = state_.declaration->StreamEnds();
    for (UINT s = 0; s < D3D9_STREAM_COUNT; ++s)
    {
        if (ends[s] == 0 || (s == 0 && skipStreamZero))
            continue;
        const StreamSource& stream = state_.streams[s];
        if (!stream.buffer)
            return D3DERR_INVALIDCALL;
        ULONGLONG lastRow = lastVertex;
        // Instance data advances once per so many instances, so its last row depends on the
        // instance count and not on the vertices. With 10 instances and a step of 3, the last row
        // is (10 - 1) / 3 = 3.
        if (call.instanced && (stream.frequency & D3DSTREAMSOURCE_INSTANCEDATA))
            lastRow = (call.instanceCount - 1) / (stream.frequency & kFrequencyValueMask);
        if (!RowsFit(lastRow, stream.stride, stream.offset, ends[s], stream.buffer->Data().Length()))
            return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

// Must run before the backend draws, so that it does not read old contents. Indexed may be true
// only when state_.indices is set, because it is dereferenced without a test; DrawIndexedPrimitive
// checks it beforehand.
bool DeviceImpl::FlushBuffers(bool indexed)
{
    for (UINT s = 0; s < D3D9_STREAM_COUNT; ++s)
    {
        StreamSource& stream = state_.streams[s];
        if (stream.buffer && state_.declaration->UsesStream(s) &&
            !stream.buffer->Data().Flush(*backend_, false))
            return false;
    }
    return !indexed || state_.indices->Data().Flush(*backend_, true);
}

HRESULT DeviceImpl::Draw(const DrawCall& call)
{
    if (!backend_->CallableHere())
        return D3DERR_INVALIDCALL;
    // A draw with user indices leaves the bound index buffer alone, since it does not read it and
    // there may be none.
    if (!FlushBuffers(call.indexed && !call.userIndices))
        return D3DERR_OUTOFVIDEOMEMORY;
    return backend_->Draw(call, state_);
}

HRESULT DeviceImpl::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    const UINT vertices = VerticesForPrimitives(PrimitiveType, PrimitiveCount);
    // Zero vertices for a nonzero primitive count marks a request that VerticesForPrimitives
    // cannot express. A count of zero is no error and succeeds below without drawing.
    if ((vertices == 0 && PrimitiveCount != 0) || !state_.declaration)
        return D3DERR_INVALIDCALL;
    if (PrimitiveCount == 0 || IsLost())
        return D3D_OK;
    DrawCall call;
    call.type = PrimitiveType;
    call.primitiveCount = PrimitiveCount;
    call.vertexCount = vertices;
    call.startVertex = StartVertex;
    // Two listed triangles from vertex 10 use 6 vertices, so the last is 10 + 6 - 1 = 15. The
    // subtraction needs at least one vertex, which the checks above ensure. The sum is 64-bit so
    // that a large StartVertex is refused instead of wrapping to a small one.
    const ULONGLONG last = static_cast<ULONGLONG>(StartVertex) + vertices - 1;
    if (last > 0xFFFFFFFFull)
        return D3DERR_INVALIDCALL;
    HRESULT hr = ValidateVertexStreams(call, 0, static_cast<UINT>(last), false);
    if (FAILED(hr))
        return hr;
    RecordDraw(call, StartVertex, 0, vertices);
    return Draw(call);
}

HRESULT DeviceImpl::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                         UINT MinVertexIndex, UINT NumVertices, UINT startIndex,
                                         UINT primCount)
{
    const UINT indices = VerticesForPrimitives(PrimitiveType, primCount);
    if ((indices == 0 && primCount != 0) || !state_.declaration || !state_.indices)
        return D3DERR_INVALIDCALL;
    if (primCount == 0 || IsLost())
        return D3D_OK;
    IndexBufferImpl& buffer = *state_.indices;
    const UINT indexBytes = buffer.IndexBytes();
    // Must come before IndexRange, which reads the index bytes without a bound of its own.
    if ((static_cast<ULONGLONG>(startIndex) + indices) * indexBytes > buffer.Data().Length())
        return D3DERR_INVALIDCALL;
    DrawCall call;
    call.type = PrimitiveType;
    call.primitiveCount = primCount;
    call.vertexCount = indices;
    call.indexed = true;
    call.baseVertex = BaseVertexIndex;
    call.startIndex = startIndex;
    call.indexFormat = buffer.Format();
    const UINT instances = InstanceCount();
    call.instanced = instances != 0;
    // The count is at least 1 even without instancing, so ValidateVertexStreams can subtract 1
    // from it.
    call.instanceCount = std::max(instances, 1u);
    UINT lowest = 0;
    UINT highest = 0;
    // The range is taken from the indices themselves; MinVertexIndex and NumVertices are only
    // recorded in the log and do not decide what is valid.
    IndexRange(buffer.Data().Bytes() + static_cast<size_t>(startIndex) * indexBytes, indices, buffer.Format(),
               lowest, highest);
    // A negative base is fine as long as the lowest index makes up for it: base -4 with indices 4
    // to 9 reads vertices 0 to 5, while a lowest index of 3 would give -1 and fail.
    const LONGLONG first = static_cast<LONGLONG>(BaseVertexIndex) + lowest;
    const LONGLONG last = static_cast<LONGLONG>(BaseVertexIndex) + highest;
    if (first < 0 || last > 0xFFFFFFFFll)
        return D3DERR_INVALIDCALL;
    HRESULT hr = ValidateVertexStreams(call, 0, static_cast<UINT>(last), false);
    if (FAILED(hr))
        return hr;
    RecordDraw(call, 0, MinVertexIndex, NumVertices);
    return Draw(call);
}

HRESULT DeviceImpl::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    const UINT vertices = VerticesForPrimitives(PrimitiveType, PrimitiveCount);
    if ((vertices == 0 && PrimitiveCount != 0) || !state_.declaration || !pVertexStreamZeroData ||
        VertexStreamZeroStride == 0)
        return D3DERR_INVALIDCALL;
    if (!ReadsOnlyUserStream(*state_.declaration, VertexStreamZeroStride))
        return D3DERR_INVALIDCALL;
    const ULONGLONG bytes = static_cast<ULONGLONG>(vertices) * VertexStreamZeroStride;
    if (bytes > 0xFFFFFFFFull)
        return D3DERR_INVALIDCALL;
    HRESULT hr = D3D_OK;
    // With nothing to draw or a lost device the draw is skipped, but the stream is still unset
    // below, so the state afterwards does not depend on whether anything was drawn.
    if (PrimitiveCount != 0 && !IsLost())
    {
        DrawCall call;
        call.type = PrimitiveType;
        call.primitiveCount = PrimitiveCount;
        call.vertexCount = vertices;
        call.userVertices = static_cast<const BYTE*>(pVertexStreamZeroData);
        call.userVertexBytes = static_cast<UINT>(bytes);
        call.userStride = VertexStreamZeroStride;
        RecordDraw(call, 0, 0, vertices);
        hr = Draw(call);
    }
    UnsetUserStream(state_.streams[0]);
    return hr;
}

HRESULT DeviceImpl::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                           UINT NumVertices, UINT PrimitiveCount, const void* pIndexData,
                                           D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData,
                                           UINT VertexStreamZeroStride)
{
    const UINT indices = VerticesForPrimitives(PrimitiveType, PrimitiveCount);
    if ((indices == 0 && PrimitiveCount != 0) || !state_.declaration || !pIndexData ||
        !pVertexStreamZeroData || VertexStreamZeroStride == 0 ||
        (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    if (!ReadsOnlyUserStream(*state_.declaration, VertexStreamZeroStride))
        return D3DERR_INVALIDCALL;
    // User vertices are counted from index 0, so the data must also cover those before
    // MinVertexIndex. A minimum of 4 with 8 vertices means 12 vertices, and at stride 16 that is
    // 192 bytes; the highest index allowed is 11.
    const ULONGLONG vertexCount = static_cast<ULONGLONG>(MinVertexIndex) + NumVertices;
    const ULONGLONG vertexBytes = vertexCount * VertexStreamZeroStride;
    if (vertexBytes > 0xFFFFFFFFull || NumVertices == 0)
        return D3DERR_INVALIDCALL;
    const BYTE* indexBytes = static_cast<const BYTE*>(pIndexData);
    UINT lowest = 0;
    UINT highest = 0;
    IndexRange(indexBytes, indices, IndexDataFormat, lowest, highest);
    if (PrimitiveCount != 0 && highest >= vertexCount)
        return D3DERR_INVALIDCALL;
    HRESULT hr = D3D_OK;
    if (PrimitiveCount != 0 && !IsLost())
    {
        DrawCall call;
        call.type = PrimitiveType;
        call.primitiveCount = PrimitiveCount;
        call.vertexCount = indices;
        call.indexed = true;
        call.indexFormat = IndexDataFormat;
        call.userVertices = static_cast<const BYTE*>(pVertexStreamZeroData);
        call.userVertexBytes = static_cast<UINT>(vertexBytes);
        call.userStride = VertexStreamZeroStride;
        call.userIndices = indexBytes;
        call.userIndexBytes = indices * IndexBytes(IndexDataFormat);
        RecordDraw(call, 0, MinVertexIndex, NumVertices);
        hr = Draw(call);
    }
    UnsetUserStream(state_.streams[0]);
    Rebind(state_.indices, static_cast<IndexBufferImpl*>(nullptr));
    return hr;
}

// Called before Draw, so a draw that the backend then refuses is still in the log. Without a log
// it returns at once and copies nothing.
void DeviceImpl::RecordDraw(const DrawCall& call, UINT startVertex, UINT minIndex, UINT numVertices)
{
    DrawLog* log = backend_->Log();
    if (!log)
        return;
    D3D9DrawRecord r;
    r.Kind = call.userVertices
                 ? (call.indexed ? D3D9LogKind::DrawIndexedPrimitiveUP : D3D9LogKind::DrawPrimitiveUP)
                 : (call.indexed ? D3D9LogKind::DrawIndexedPrimitive : D3D9LogKind::DrawPrimitive);
    r.PrimitiveType = call.type;
    r.PrimitiveCount = call.primitiveCount;
    r.StartVertex = startVertex;
    r.BaseVertexIndex = call.baseVertex;
    r.MinVertexIndex = minIndex;
    r.NumVertices = numVertices;
    r.StartIndex = call.startIndex;
    r.InstanceCount = call.instanceCount;
    r.Declaration = state_.declaration;
    for (size_t s = 0; s < r.Streams.size(); ++s)
    {
        r.Streams[s] = state_.streams[s].buffer;
        r.StreamOffsets[s] = state_.streams[s].offset;
        r.StreamStrides[s] = state_.streams[s].stride;
        r.StreamFrequencies[s] = state_.streams[s].frequency;
    }
    // User indices replace the bound index buffer for this draw, so that buffer is left out of the
    // record.
    r.Indices = call.indexed && !call.userIndices ? state_.indices : nullptr;
    std::copy_n(state_.textures.begin(), r.Textures.size(), r.Textures.begin());
    r.Program = state_.program;
    r.RenderStates = state_.renderStates;
    if (call.userVertices)
    {
        // User memory belongs to the program and may change once the call returns, so the record
        // keeps its own copy of the bytes.
        r.VertexData.assign(call.userVertices, call.userVertices + call.userVertexBytes);
        r.VertexStride = call.userStride;
    }
    if (call.userIndices)
        r.IndexData.assign(call.userIndices, call.userIndices + call.userIndexBytes);
    r.IndexFormat = call.indexed ? call.indexFormat : D3DFMT_UNKNOWN;
    r.RenderTarget = state_.renderTarget;
    r.ExtraRenderTargets = ExtraTargetsForLog();
    r.DepthStencil = state_.depthStencil;
    r.Viewport = state_.viewport;
    log->Add(std::move(r));
}

} // namespace d3d9core
