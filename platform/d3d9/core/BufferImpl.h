#pragma once

// Vertex and index buffers. The bytes live in memory, where Lock hands them out; the ranges written
// since the last draw are copied to the backend's buffer when a draw uses it, so buffers can be
// filled from any thread.

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/core/Backend.h"
#include "platform/d3d9/core/DeviceChild.h"

#include <memory>
#include <utility>
#include <vector>

namespace d3d9core
{

class BufferData
{
public:
    BufferData(UINT length, DWORD usage, D3DPOOL pool);

    HRESULT Lock(UINT offset, UINT size, void** ppbData, DWORD flags);
    HRESULT Unlock();
    // Brings the backend's copy up to date; false when the backend could not make its buffer.
    bool Flush(Backend& backend, bool indices);

    UINT Length() const { return length_; }
    const BYTE* Bytes() const { return bytes_.get(); }
    DWORD Usage() const { return usage_; }
    D3DPOOL Pool() const { return pool_; }
    BackendObject* Gpu() const { return gpu_.get(); }

private:
    // A dynamic write-only buffer is written before it is drawn, in the ranges drawn: its bytes start
    // as they come and only what was written goes to the backend's new buffer (a particle buffer is
    // megabytes, of which a frame draws the live part). Other buffers start zeroed.
    bool StartsUndefined() const;

    UINT length_;
    std::unique_ptr<BYTE[]> bytes_;
    DWORD usage_;
    D3DPOOL pool_;
    // Adds [begin, end) to the bytes the next flush sends, joined with the ranges it meets.
    void MarkDirty(UINT begin, UINT end);

    UINT lockCount_ = 0;
    // The byte ranges written since the last flush, apart and in no order: locks of separate ranges
    // (the live parts of a large buffer) send only those bytes. Past kMostDirtyRanges they become one
    // span.
    static constexpr std::size_t kMostDirtyRanges = 16;
    std::vector<std::pair<UINT, UINT>> dirty_;
    bool discardPending_ = false;
    std::unique_ptr<BackendObject> gpu_;
};

class VertexBufferImpl final : public IDirect3DVertexBuffer9, public DeviceChild
{
public:
    VertexBufferImpl(DeviceImpl& device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override { return AddPublicRef(); }
    ULONG Release() override { return ReleasePublicRef(); }
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
    HRESULT Unlock() override { return data_.Unlock(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

    BufferData& Data() { return data_; }

private:
    void DestroySelf() override { delete this; }

    BufferData data_;
    DWORD fvf_;
};

class IndexBufferImpl final : public IDirect3DIndexBuffer9, public DeviceChild
{
public:
    IndexBufferImpl(DeviceImpl& device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override { return AddPublicRef(); }
    ULONG Release() override { return ReleasePublicRef(); }
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
    HRESULT Unlock() override { return data_.Unlock(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;

    BufferData& Data() { return data_; }
    D3DFORMAT Format() const { return format_; }
    UINT IndexBytes() const { return format_ == D3DFMT_INDEX32 ? 4u : 2u; }

private:
    void DestroySelf() override { delete this; }

    BufferData data_;
    D3DFORMAT format_;
};

VertexBufferImpl* VertexBufferOf(IDirect3DVertexBuffer9* buffer, const DeviceImpl& device);
IndexBufferImpl* IndexBufferOf(IDirect3DIndexBuffer9* buffer, const DeviceImpl& device);

} // namespace d3d9core
