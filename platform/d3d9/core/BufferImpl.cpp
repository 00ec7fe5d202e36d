/*
 * Keeps the contents of vertex and index buffers in memory and sends changed bytes to the backend
 * late. Lock hands out a pointer into that memory and notes the range as dirty; Flush creates the
 * backend's buffer on first use, uploads the noted ranges and forgets them. The two COM classes
 * wrap this shared store with reference counting and descriptions.
 */
#include "platform/d3d9/core/BufferImpl.h"

#include "platform/d3d9/core/ComHelpers.h"
#include "platform/d3d9/core/DeviceImpl.h"

#include <algorithm>

namespace d3d9core
{
BufferData::BufferData(UINT length, DWORD usage, D3DPOOL pool) : length_(length), usage_(usage), pool_(pool)
{
    bytes_ =
        StartsUndefined() ? std::make_unique_for_overwrite<BYTE[]>(length) : std::make_unique<BYTE[]>(length);
}

bool BufferData::StartsUndefined() const
{
    // Both flags are needed: a dynamic buffer that may be read back still starts zeroed.
    constexpr DWORD kWrittenBeforeDrawn = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    return (usage_ & kWrittenBeforeDrawn) == kWrittenBeforeDrawn;
}

HRESULT BufferData::Lock(UINT offset, UINT size, void** ppbData, DWORD flags)
{
    if (!ppbData)
        return D3DERR_INVALIDCALL;
    const UINT length = Length();
    // Size 0 means the rest of the buffer: offset 64 in a 256-byte buffer locks 192 bytes.
    if (size == 0)
        size = offset <= length ? length - offset : 0;
    // Subtracting after the offset check keeps the test from wrapping, which offset + size could
    // do near the top of UINT.
    if (offset > length || size > length - offset)
        return D3DERR_INVALIDCALL;
    *ppbData = bytes_.get() + offset;
    ++lockCount_;
    if (flags & D3DLOCK_READONLY)
        return D3D_OK;
    if ((flags & D3DLOCK_DISCARD) && (usage_ & D3DUSAGE_DYNAMIC))
        discardPending_ = true;
    // The range is noted here, not in Unlock, since Unlock is not told which bytes were locked.
    MarkDirty(offset, offset + size);
    return D3D_OK;
}

void BufferData::MarkDirty(UINT begin, UINT end)
{
    if (begin >= end)
        return;
    // Every range it meets or touches joins it.
    for (std::size_t i = 0; i < dirty_.size();)
    {
        // The comparisons include equality, so [0, 16) and [16, 32) become [0, 32). Stored ranges
        // stay apart from one another, so growing the new one cannot make it meet a range already
        // passed over.
        if (dirty_[i].first <= end && begin <= dirty_[i].second)
        {
            begin = std::min(begin, dirty_[i].first);
            end = std::max(end, dirty_[i].second);
            // The last entry fills the gap and is tested next, which is why i stays put.
            dirty_[i] = dirty_.back();
            dirty_.pop_back();
            continue;
        }
        ++i;
    }
    // With 16 separate ranges stored, the next one folds them all into a single span, which also
    // resends the clean bytes between them.
    if (dirty_.size() >= kMostDirtyRanges)
    {
        for (const auto& range : dirty_)
        {
            begin = std::min(begin, range.first);
            end = std::max(end, range.second);
        }
        dirty_.clear();
    }
    dirty_.emplace_back(begin, end);
}

HRESULT BufferData::Unlock()
{
    if (lockCount_ == 0)
        return D3DERR_INVALIDCALL;
    --lockCount_;
    return D3D_OK;
}

bool BufferData::Flush(Backend& backend, bool indices)
{
    if (!gpu_)
    {
        // On failure the dirty ranges stay, so a later flush can try again.
        if (FAILED(backend.CreateBuffer(Length(), indices, gpu_)))
            return false;
        // A new buffer gets all of its bytes at once, unless only the bytes written are defined.
        if (!StartsUndefined())
            dirty_.assign(1, {0u, Length()});
        discardPending_ = false;
    }
    // A discard gives the buffer new storage once, before the first range goes up.
    bool discard = discardPending_;
    for (const auto& range : dirty_)
    {
        backend.UpdateBuffer(gpu_.get(), range.first, range.second - range.first, bytes_.get() + range.first,
                             discard);
        // Discarding again would throw away the ranges already sent in this loop.
        discard = false;
    }
    dirty_.clear();
    discardPending_ = false;
    return true;
}

VertexBufferImpl::VertexBufferImpl(DeviceImpl& device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : DeviceChild(device, Ownership::Program, pool == D3DPOOL_DEFAULT), data_(length, usage, pool), fvf_(fvf)
{
}

HRESULT VertexBufferImpl::QueryInterface(REFIID riid, void** ppvObject)
{
    return AnswerUnknownOnly(static_cast<IDirect3DVertexBuffer9*>(this), riid, ppvObject);
}

HRESULT VertexBufferImpl::GetDevice(IDirect3DDevice9** ppDevice)
{
    return Device().GetSelf(ppDevice);
}

HRESULT VertexBufferImpl::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags)
{
    return data_.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
}

HRESULT VertexBufferImpl::GetDesc(D3DVERTEXBUFFER_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, data_.Usage(),
                                  data_.Pool(),      data_.Length(),        fvf_};
    return D3D_OK;
}

IndexBufferImpl::IndexBufferImpl(DeviceImpl& device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : DeviceChild(device, Ownership::Program, pool == D3DPOOL_DEFAULT), data_(length, usage, pool),
      format_(format)
{
}

HRESULT IndexBufferImpl::QueryInterface(REFIID riid, void** ppvObject)
{
    return AnswerUnknownOnly(static_cast<IDirect3DIndexBuffer9*>(this), riid, ppvObject);
}

HRESULT IndexBufferImpl::GetDevice(IDirect3DDevice9** ppDevice)
{
    return Device().GetSelf(ppDevice);
}

HRESULT IndexBufferImpl::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags)
{
    return data_.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
}

HRESULT IndexBufferImpl::GetDesc(D3DINDEXBUFFER_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = D3DINDEXBUFFER_DESC{format_, D3DRTYPE_INDEXBUFFER, data_.Usage(), data_.Pool(), data_.Length()};
    return D3D_OK;
}

VertexBufferImpl* VertexBufferOf(IDirect3DVertexBuffer9* buffer, const DeviceImpl& device)
{
    auto* impl = static_cast<VertexBufferImpl*>(buffer);
    // Null comes back for a null pointer and for a buffer made by another device. The cast is
    // unchecked, so the pointer must come from a VertexBufferImpl.
    return impl && &impl->Device() == &device ? impl : nullptr;
}

IndexBufferImpl* IndexBufferOf(IDirect3DIndexBuffer9* buffer, const DeviceImpl& device)
{
    auto* impl = static_cast<IndexBufferImpl*>(buffer);
    return impl && &impl->Device() == &device ? impl : nullptr;
}

} // namespace d3d9core
