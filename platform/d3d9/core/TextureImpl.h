#pragma once

// 2D and volume textures: a storage with its levels, one lock per level, and for 2D textures a
// surface object per level.

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/core/DeviceChild.h"
#include "platform/d3d9/core/ImageLocker.h"
#include "platform/d3d9/core/SurfaceImpl.h"

#include <memory>
#include <vector>

namespace d3d9core
{

// What the device needs of any texture it binds.
class TextureResource
{
public:
    virtual DeviceChild& Life() = 0;
    virtual Storage& GetStorage() = 0;

protected:
    ~TextureResource() = default;
};

class TextureImpl final : public IDirect3DTexture9, public DeviceChild, public TextureResource
{
public:
    TextureImpl(DeviceImpl& device, std::unique_ptr<Storage> storage);

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DRESOURCETYPE GetType() override;
    DWORD GetLevelCount() override;
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;
    HRESULT AddDirtyRect(const RECT* pDirtyRect) override;

    DeviceChild& Life() override { return *this; }
    Storage& GetStorage() override { return *storage_; }

private:
    void DestroySelf() override { delete this; }

    std::unique_ptr<Storage> storage_;
    std::vector<ImageLocker> lockers_;
    std::vector<std::unique_ptr<SurfaceImpl>> surfaces_;
};

class VolumeTextureImpl final : public IDirect3DVolumeTexture9, public DeviceChild, public TextureResource
{
public:
    VolumeTextureImpl(DeviceImpl& device, std::unique_ptr<Storage> storage);

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DRESOURCETYPE GetType() override;
    DWORD GetLevelCount() override;
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc) override;
    HRESULT LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) override;
    HRESULT UnlockBox(UINT Level) override;
    HRESULT AddDirtyBox(const D3DBOX* pDirtyBox) override;

    DeviceChild& Life() override { return *this; }
    Storage& GetStorage() override { return *storage_; }

private:
    void DestroySelf() override { delete this; }

    std::unique_ptr<Storage> storage_;
    std::vector<ImageLocker> lockers_;
};

// Our texture behind an interface pointer (2D or volume), or null when it belongs to another device.
TextureResource* TextureOf(IDirect3DBaseTexture9* texture, const DeviceImpl& device);

// The levels a texture reports: one for automatically generated chains.
DWORD ReportedLevels(const Storage& storage);

} // namespace d3d9core
