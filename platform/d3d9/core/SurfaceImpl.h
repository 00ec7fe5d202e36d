#pragma once

// A 2D surface: a level of a texture, or a surface of its own (render target, depth-stencil surface,
// plain surface, the back buffer). A texture level shares its texture's references, as Direct3D's
// do: AddRef and Release on the level count on the texture.

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/core/DeviceChild.h"
#include "platform/d3d9/core/ImageLocker.h"
#include "platform/d3d9/core/Storage.h"

#include <memory>

namespace d3d9core
{

class SurfaceImpl final : public IDirect3DSurface9
{
public:
    SurfaceImpl(DeviceChild& owner, Storage& storage, UINT level, ImageLocker& locker, bool textureLevel);
    ~SurfaceImpl() override = default;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DRESOURCETYPE GetType() override;
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;

    DeviceChild& Owner() const { return *owner_; }
    Storage& GetStorage() const { return *storage_; }
    UINT Level() const { return level_; }
    UINT Width() const { return storage_->LevelWidth(level_); }
    UINT Height() const { return storage_->LevelHeight(level_); }
    D3DFORMAT Format() const { return storage_->Desc().format; }
    D3DPOOL Pool() const { return storage_->Desc().pool; }
    bool IsRenderTarget() const;
    bool IsDepthStencil() const;
    bool IsTextureLevel() const { return textureLevel_; }

private:
    DeviceChild* owner_;
    Storage* storage_;
    UINT level_;
    ImageLocker* locker_;
    bool textureLevel_;
};

// A surface that is a resource of its own.
class SurfaceResource final : public DeviceChild
{
public:
    SurfaceResource(DeviceImpl& device, Ownership ownership, std::unique_ptr<Storage> storage);

    SurfaceImpl* Surface() { return &surface_; }

private:
    void DestroySelf() override { delete this; }

    std::unique_ptr<Storage> storage_;
    ImageLocker locker_;
    SurfaceImpl surface_;
};

// Our surface behind an interface pointer, or null when it belongs to another device.
SurfaceImpl* SurfaceOf(IDirect3DSurface9* surface, const DeviceImpl& device);

} // namespace d3d9core
