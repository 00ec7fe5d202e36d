/*
 * Backs ID3DXBuffer with a byte vector sized once at construction, so the pointer handed out stays
 * the same for the life of the object.
 */
#include "platform/d3dx9/Effect/ComObject.h"
#include "platform/d3dx9/Effect/D3DXBuffer.h"

#include <new>
#include <vector>

namespace
{
class BufferImpl final : public d3dxfx::ComObject<ID3DXBuffer>
{
public:
    explicit BufferImpl(DWORD size) : bytes_(size, 0) {}

    LPVOID GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    ~BufferImpl() override = default;

    std::vector<BYTE> bytes_;
};
} // namespace

HRESULT D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer)
{
    if (!ppBuffer)
        return D3DERR_INVALIDCALL;
    try
    {
        *ppBuffer = new BufferImpl(NumBytes);
    }
    catch (const std::bad_alloc&)
    {
        // The object or its vector failed to allocate; *ppBuffer has not been written.
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}
