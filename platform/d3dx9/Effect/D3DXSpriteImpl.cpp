/*
 * Makes the sprite object, whose only state is a counted reference to the device, held from
 * construction to destruction.
 */
#include "platform/d3dx9/Effect/ComObject.h"
#include "platform/d3dx9/Effect/D3DXSprite.h"

#include <new>

namespace
{
class SpriteImpl final : public d3dxfx::ComObject<ID3DXSprite>
{
public:
    explicit SpriteImpl(IDirect3DDevice9* device) : device_(device) { device_->AddRef(); }

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override
    {
        if (!ppDevice)
            return D3DERR_INVALIDCALL;
        // The reference added here belongs to the caller, who must release the device it receives.
        device_->AddRef();
        *ppDevice = device_;
        return D3D_OK;
    }
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    ~SpriteImpl() override { device_->Release(); }

    IDirect3DDevice9* device_;
};
} // namespace

HRESULT D3DXCreateSprite(LPDIRECT3DDEVICE9 pDevice, LPD3DXSPRITE* ppSprite)
{
    if (!pDevice || !ppSprite)
        return D3DERR_INVALIDCALL;
    // A failed allocation yields null, not an exception, and leaves *ppSprite as it was.
    auto* sprite = new (std::nothrow) SpriteImpl(pDevice);
    if (!sprite)
        return E_OUTOFMEMORY;
    *ppSprite = sprite;
    return D3D_OK;
}
