/*
 * Implements 2D and volume textures over a storage that each owns together with one locker per
 * level. A 2D texture passes level calls on to its surface objects, which check and lock; a volume
 * texture has no such objects and does that work itself. Both compare level numbers with the
 * reported count, so the levels of an automatically generated chain below the top cannot be
 * reached from outside. TextureOf leads from an interface pointer back to the common
 * TextureResource view.
 */
#include "platform/d3d9/core/TextureImpl.h"

#include "platform/d3d9/core/ComHelpers.h"
#include "platform/d3d9/core/DeviceImpl.h"

namespace d3d9core
{
namespace
{
// Only a change of level 0 makes the generated levels stale. This serves the volume texture; for
// 2D textures SurfaceImpl::UnlockRect makes the same test.
void RegenerateAfterTopLevel(DeviceImpl& device, Storage& storage, UINT level)
{
    if (level == 0 && (storage.Desc().usage & D3DUSAGE_AUTOGENMIPMAP))
        device.GetBackend().GenerateMipmaps(storage);
}
} // namespace

// An automatically generated chain of, say, 7 stored levels reports 1, and the level checks below
// then accept only level 0.
DWORD ReportedLevels(const Storage& storage)
{
    return (storage.Desc().usage & D3DUSAGE_AUTOGENMIPMAP) ? 1 : storage.Desc().levels;
}

// The pool is read for the base class before the storage is moved. lockers_ gets its final size
// here and must not be resized later, because each surface keeps the address of its element.
TextureImpl::TextureImpl(DeviceImpl& device, std::unique_ptr<Storage> storage)
    : DeviceChild(device, Ownership::Program, storage->Desc().pool == D3DPOOL_DEFAULT),
      storage_(std::move(storage)), lockers_(storage_->Desc().levels)
{
    // Each stored level gets a surface, including those that ReportedLevels hides from the caller.
    for (UINT level = 0; level < storage_->Desc().levels; ++level)
        surfaces_.push_back(std::make_unique<SurfaceImpl>(*this, *storage_, level, lockers_[level], true));
}

HRESULT TextureImpl::QueryInterface(REFIID riid, void** ppvObject)
{
    // With several base classes the cast settles which interface address is handed on.
    return AnswerUnknownOnly(static_cast<IDirect3DTexture9*>(this), riid, ppvObject);
}

ULONG TextureImpl::AddRef()
{
    return AddPublicRef();
}

ULONG TextureImpl::Release()
{
    return ReleasePublicRef();
}

HRESULT TextureImpl::GetDevice(IDirect3DDevice9** ppDevice)
{
    return Device().GetSelf(ppDevice);
}

D3DRESOURCETYPE TextureImpl::GetType()
{
    return D3DRTYPE_TEXTURE;
}

DWORD TextureImpl::GetLevelCount()
{
    return ReportedLevels(*storage_);
}

void TextureImpl::GenerateMipSubLevels()
{
    Device().GetBackend().GenerateMipmaps(*storage_);
}

HRESULT TextureImpl::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    if (Level >= GetLevelCount())
        return D3DERR_INVALIDCALL;
    // A null pDesc is refused by the surface, so it is not tested here.
    return surfaces_[Level]->GetDesc(pDesc);
}

HRESULT TextureImpl::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel)
{
    if (!ppSurfaceLevel)
        return D3DERR_INVALIDCALL;
    // A bad level also clears the output, so the caller is not left with a stale pointer.
    if (Level >= GetLevelCount())
    {
        *ppSurfaceLevel = nullptr;
        return D3DERR_INVALIDCALL;
    }
    *ppSurfaceLevel = surfaces_[Level].get();
    // The surface counts its references on this texture, so the caller's reference is taken here
    // and given back by Release on the surface.
    AddPublicRef();
    return D3D_OK;
}

HRESULT TextureImpl::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    if (Level >= GetLevelCount())
        return D3DERR_INVALIDCALL;
    return surfaces_[Level]->LockRect(pLockedRect, pRect, Flags);
}

HRESULT TextureImpl::UnlockRect(UINT Level)
{
    if (Level >= GetLevelCount())
        return D3DERR_INVALIDCALL;
    // The surface also rebuilds the smaller levels when level 0 of an automatically generated
    // chain is unlocked.
    return surfaces_[Level]->UnlockRect();
}

HRESULT TextureImpl::AddDirtyRect(const RECT* /*pDirtyRect*/)
{
    // Updates copy whole levels, so there is nothing to track.
    return D3D_OK;
}

// As for the 2D texture, the pool must be read before the move. No surfaces are made: each level
// is locked directly through its element of lockers_.
VolumeTextureImpl::VolumeTextureImpl(DeviceImpl& device, std::unique_ptr<Storage> storage)
    : DeviceChild(device, Ownership::Program, storage->Desc().pool == D3DPOOL_DEFAULT),
      storage_(std::move(storage)), lockers_(storage_->Desc().levels)
{
}

HRESULT VolumeTextureImpl::QueryInterface(REFIID riid, void** ppvObject)
{
    return AnswerUnknownOnly(static_cast<IDirect3DVolumeTexture9*>(this), riid, ppvObject);
}

ULONG VolumeTextureImpl::AddRef()
{
    return AddPublicRef();
}

ULONG VolumeTextureImpl::Release()
{
    return ReleasePublicRef();
}

HRESULT VolumeTextureImpl::GetDevice(IDirect3DDevice9** ppDevice)
{
    return Device().GetSelf(ppDevice);
}

D3DRESOURCETYPE VolumeTextureImpl::GetType()
{
    return D3DRTYPE_VOLUMETEXTURE;
}

DWORD VolumeTextureImpl::GetLevelCount()
{
    return ReportedLevels(*storage_);
}

void VolumeTextureImpl::GenerateMipSubLevels()
{
    Device().GetBackend().GenerateMipmaps(*storage_);
}

HRESULT VolumeTextureImpl::GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc)
{
    if (!pDesc || Level >= GetLevelCount())
        return D3DERR_INVALIDCALL;
    const StorageDesc& desc = storage_->Desc();
    *pDesc = D3DVOLUME_DESC{desc.format,
                            D3DRTYPE_VOLUME,
                            desc.usage,
                            desc.pool,
                            storage_->LevelWidth(Level),
                            storage_->LevelHeight(Level),
                            storage_->LevelDepth(Level)};
    return D3D_OK;
}

HRESULT VolumeTextureImpl::LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags)
{
    if (!pLockedVolume || Level >= GetLevelCount())
        return D3DERR_INVALIDCALL;
    // Without a box the whole level is locked. A box replaces all six edges, with right, bottom
    // and back exclusive, and is tested against the level before the locker is called.
    Region region = storage_->WholeLevel(Level);
    if (pBox)
        region = Region{pBox->Left, pBox->Top, pBox->Right, pBox->Bottom, pBox->Front, pBox->Back};
    if (!RegionFitsLevel(*storage_, Level, region))
        return D3DERR_INVALIDCALL;
    LockedBytes bytes;
    HRESULT hr = lockers_[Level].Lock(Device().GetBackend(), *storage_, Level, region, Flags, bytes);
    // On failure the caller's structure is left as it was.
    if (FAILED(hr))
        return hr;
    pLockedVolume->pBits = bytes.bits;
    pLockedVolume->RowPitch = static_cast<INT>(bytes.rowPitch);
    pLockedVolume->SlicePitch = static_cast<INT>(bytes.slicePitch);
    return D3D_OK;
}

HRESULT VolumeTextureImpl::UnlockBox(UINT Level)
{
    if (Level >= GetLevelCount())
        return D3DERR_INVALIDCALL;
    HRESULT hr = lockers_[Level].Unlock(Device().GetBackend(), *storage_, Level);
    // Regeneration reads the storage, so it waits for an unlock that succeeded.
    if (SUCCEEDED(hr))
        RegenerateAfterTopLevel(Device(), *storage_, Level);
    return hr;
}

// No dirty region is kept for volumes, so the box is accepted without being read.
HRESULT VolumeTextureImpl::AddDirtyBox(const D3DBOX* /*pDirtyBox*/)
{
    return D3D_OK;
}

// GetType decides which concrete class stands behind the pointer, and the downcast goes through
// the matching interface so that each step adjusts the address correctly. The casts are unchecked,
// so the texture must come from this implementation. Null, another resource type and a texture of
// another device give null.
TextureResource* TextureOf(IDirect3DBaseTexture9* texture, const DeviceImpl& device)
{
    if (!texture)
        return nullptr;
    TextureResource* resource = nullptr;
    if (texture->GetType() == D3DRTYPE_TEXTURE)
        resource = static_cast<TextureImpl*>(static_cast<IDirect3DTexture9*>(texture));
    else if (texture->GetType() == D3DRTYPE_VOLUMETEXTURE)
        resource = static_cast<VolumeTextureImpl*>(static_cast<IDirect3DVolumeTexture9*>(texture));
    if (resource && &resource->Life().Device() != &device)
        return nullptr;
    return resource;
}

} // namespace d3d9core
