/*
 * Sets and reads back the vertex declaration, the vertex streams and the index buffer. Each setter
 * checks its arguments, turns the interface pointer into the device's own object where there is
 * one, and only then writes to state_, so a refused call changes nothing. The getters hand out
 * bound objects with an added reference that the caller must release.
 */
#include "platform/d3d9/core/Binding.h"
#include "platform/d3d9/core/BufferImpl.h"
#include "platform/d3d9/core/DeviceImpl.h"
#include "platform/d3d9/core/VertexDeclarationImpl.h"

namespace d3d9core
{
namespace
{
constexpr UINT kMaxStride = 2048;
constexpr UINT kFrequencyFlags = D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA;

// Splits the setting into its two flag bits and a count, and refuses both flags together or a
// count of 0. D3DSTREAMSOURCE_INDEXEDDATA | 100 passes, D3DSTREAMSOURCE_INSTANCEDATA | 1 passes on
// stream 1 but not on stream 0, and of the bare values only 1 passes.
bool IsValidFrequency(UINT stream, UINT setting)
{
    const UINT flags = setting & kFrequencyFlags;
    const UINT value = setting & ~kFrequencyFlags;
    if (flags == kFrequencyFlags || value == 0)
        return false;
    // Stream 0 carries the geometry that instances repeat; the old frequency dividers of software
    // vertex processing (a bare value above 1) are not supported.
    if (flags == D3DSTREAMSOURCE_INSTANCEDATA)
        return stream != 0;
    return flags != 0 || value == 1;
}
} // namespace

HRESULT DeviceImpl::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl)
{
    VertexDeclarationImpl* declaration = DeclarationOf(pDecl, *this);
    // A null argument is valid and unbinds; a non-null one that yields no declaration for this
    // device is an error. SetStreamSource and SetIndices follow the same rule.
    if (pDecl && !declaration)
        return D3DERR_INVALIDCALL;
    Rebind(state_.declaration, declaration);
    return D3D_OK;
}

HRESULT DeviceImpl::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl)
{
    if (!ppDecl)
        return D3DERR_INVALIDCALL;
    *ppDecl = state_.declaration;
    // With nothing bound the call still succeeds and returns null, so callers must test the
    // pointer and not just the result.
    if (*ppDecl)
        (*ppDecl)->AddRef();
    return D3D_OK;
}

HRESULT DeviceImpl::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                    UINT OffsetInBytes, UINT Stride)
{
    // Offsets must be multiples of 4: 8 passes, 6 does not. A stride of 2048 is still accepted,
    // and so is 0.
    if (StreamNumber >= D3D9_STREAM_COUNT || OffsetInBytes % 4 != 0 || Stride > kMaxStride)
        return D3DERR_INVALIDCALL;
    VertexBufferImpl* buffer = VertexBufferOf(pStreamData, *this);
    if (pStreamData && !buffer)
        return D3DERR_INVALIDCALL;
    StreamSource& stream = state_.streams[StreamNumber];
    // Buffer, offset and stride change together, but the frequency stays: it belongs to the stream
    // slot and only SetStreamSourceFreq or a reset changes it.
    Rebind(stream.buffer, buffer);
    stream.offset = OffsetInBytes;
    stream.stride = Stride;
    return D3D_OK;
}

HRESULT DeviceImpl::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData,
                                    UINT* pOffsetInBytes, UINT* pStride)
{
    // Unlike optional outputs elsewhere, all three are required, even when the caller wants only
    // the buffer.
    if (StreamNumber >= D3D9_STREAM_COUNT || !ppStreamData || !pOffsetInBytes || !pStride)
        return D3DERR_INVALIDCALL;
    const StreamSource& stream = state_.streams[StreamNumber];
    *ppStreamData = stream.buffer;
    if (stream.buffer)
        stream.buffer->AddRef();
    *pOffsetInBytes = stream.offset;
    *pStride = stream.stride;
    return D3D_OK;
}

HRESULT DeviceImpl::SetStreamSourceFreq(UINT StreamNumber, UINT Setting)
{
    if (StreamNumber >= D3D9_STREAM_COUNT || !IsValidFrequency(StreamNumber, Setting))
        return D3DERR_INVALIDCALL;
    // Stored with its flag bits still in place, so GetStreamSourceFreq returns exactly what was
    // set.
    state_.streams[StreamNumber].frequency = Setting;
    return D3D_OK;
}

HRESULT DeviceImpl::GetStreamSourceFreq(UINT StreamNumber, UINT* pSetting)
{
    if (StreamNumber >= D3D9_STREAM_COUNT || !pSetting)
        return D3DERR_INVALIDCALL;
    *pSetting = state_.streams[StreamNumber].frequency;
    return D3D_OK;
}

HRESULT DeviceImpl::SetIndices(IDirect3DIndexBuffer9* pIndexData)
{
    IndexBufferImpl* buffer = IndexBufferOf(pIndexData, *this);
    if (pIndexData && !buffer)
        return D3DERR_INVALIDCALL;
    Rebind(state_.indices, buffer);
    return D3D_OK;
}

HRESULT DeviceImpl::GetIndices(IDirect3DIndexBuffer9** ppIndexData)
{
    if (!ppIndexData)
        return D3DERR_INVALIDCALL;
    *ppIndexData = state_.indices;
    if (*ppIndexData)
        (*ppIndexData)->AddRef();
    return D3D_OK;
}

} // namespace d3d9core
