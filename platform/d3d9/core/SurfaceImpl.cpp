/*
 * Presents one level of a storage as a Direct3D surface without owning anything: the storage, the
 * locker and the reference count belong to the owner passed in. Locks and unlocks are checked here
 * and then carried out by the level's ImageLocker on the device's backend. SurfaceResource is the
 * owner for surfaces that stand alone, while a texture owns the surfaces of its levels.
 */
#include "platform/d3d9/core/SurfaceImpl.h"

#include "platform/d3d9/core/ComHelpers.h"
#include "platform/d3d9/core/DeviceImpl.h"

namespace d3d9core
{

SurfaceImpl::SurfaceImpl(DeviceChild& owner, Storage& storage, UINT level, ImageLocker& locker,
                         bool textureLevel)
    : owner_(&owner), storage_(&storage), level_(level), locker_(&locker), textureLevel_(textureLevel)
{
}

HRESULT SurfaceImpl::QueryInterface(REFIID riid, void** ppvObject)
{
    return AnswerUnknownOnly(this, riid, ppvObject);
}

// The count is kept on the owner, so holding the surface keeps the storage and locker behind its
// raw pointers alive.
ULONG SurfaceImpl::AddRef()
{
    return owner_->AddPublicRef();
}

ULONG SurfaceImpl::Release()
{
    return owner_->ReleasePublicRef();
}

HRESULT SurfaceImpl::GetDevice(IDirect3DDevice9** ppDevice)
{
    return owner_->Device().GetSelf(ppDevice);
}

D3DRESOURCETYPE SurfaceImpl::GetType()
{
    return D3DRTYPE_SURFACE;
}

HRESULT SurfaceImpl::GetDesc(D3DSURFACE_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    const StorageDesc& desc = storage_->Desc();
    *pDesc = D3DSURFACE_DESC{desc.format, D3DRTYPE_SURFACE, desc.usage, desc.pool, D3DMULTISAMPLE_NONE,
                             0,           Width(),          Height()};
    return D3D_OK;
}

HRESULT SurfaceImpl::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    if (!pLockedRect || IsDepthStencil())
        return D3DERR_INVALIDCALL;
    Region region;
    // The region is checked before the locker sees it, and the caller's structure is filled in
    // only after the lock has succeeded.
    if (!RegionFromRect(*storage_, level_, pRect, region) || !RegionFitsLevel(*storage_, level_, region))
        return D3DERR_INVALIDCALL;
    LockedBytes bytes;
    HRESULT hr = locker_->Lock(owner_->Device().GetBackend(), *storage_, level_, region, Flags, bytes);
    if (FAILED(hr))
        return hr;
    pLockedRect->pBits = bytes.bits;
    pLockedRect->Pitch = static_cast<INT>(bytes.rowPitch);
    return D3D_OK;
}

HRESULT SurfaceImpl::UnlockRect()
{
    HRESULT hr = locker_->Unlock(owner_->Device().GetBackend(), *storage_, level_);
    // The smaller levels are derived from level 0, so they are rebuilt only when that level was
    // unlocked, and only after the unlock has succeeded. Earlier, the new pixels might not have
    // reached the storage.
    if (SUCCEEDED(hr) && level_ == 0 && (storage_->Desc().usage & D3DUSAGE_AUTOGENMIPMAP))
        owner_->Device().GetBackend().GenerateMipmaps(*storage_);
    return hr;
}

bool SurfaceImpl::IsRenderTarget() const
{
    return (storage_->Desc().usage & D3DUSAGE_RENDERTARGET) != 0;
}

bool SurfaceImpl::IsDepthStencil() const
{
    return (storage_->Desc().usage & D3DUSAGE_DEPTHSTENCIL) != 0;
}

// The pool is read for the base class before the pointer is moved into storage_. surface_ takes
// the addresses of storage_'s object and of locker_, so it must stay declared after both.
SurfaceResource::SurfaceResource(DeviceImpl& device, Ownership ownership, std::unique_ptr<Storage> storage)
    : DeviceChild(device, ownership, storage->Desc().pool == D3DPOOL_DEFAULT), storage_(std::move(storage)),
      surface_(*this, *storage_, 0, locker_, false)
{
}

SurfaceImpl* SurfaceOf(IDirect3DSurface9* surface, const DeviceImpl& device)
{
    if (!surface)
        return nullptr;
    // The cast is unchecked and needs a surface made by this implementation; only then can its
    // owner be asked for the device.
    auto* impl = static_cast<SurfaceImpl*>(surface);
    return &impl->Owner().Device() == &device ? impl : nullptr;
}

} // namespace d3d9core
