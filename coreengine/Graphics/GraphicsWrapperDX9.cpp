/*
 * Puts Direct3D 9 surfaces, textures, vertex declarations and buffers behind the engine's resource
 * interfaces, passing calls on to the wrapped object. The wrappers keep no count of their own:
 * AddRef and Release work on the Direct3D object's count, and ReleaseGraphicsResource reads the
 * count left to decide when a wrapper ends. A texture also owns one surface wrapper per mip level,
 * made on first request and reused after that. Surface and texture locks first make the draws this
 * thread holds back.
 */
#include "coreengine/Graphics/GraphicsWrapperDX9.h"

#include "coreengine/Graphics/D3DDevice.h"
#include "coreengine/Graphics/HeldDraws.h"
#include "coreengine/ThreadWork/CriticalSectionLock.h"

namespace
{
// Only S_OK counts as success; another non-failing code such as S_FALSE gives 0 as well.
int Succeeded(HRESULT result)
{
    return result == S_OK ? 1 : 0;
}

// A count of 3 drops to 2: someone besides the registry still holds the object, so the wrapper
// stays. A count of 2 drops to 1: only the registry's reference is left, so the wrapper goes and
// the second Release gives that reference up. A count of 1 drops to 0: the object is already gone
// and must not be released again.
ULONG ReleaseAndForget(CWGraphicsResource* wrapper, IUnknown* object)
{
    const ULONG remaining = object->Release();
    if (remaining >= 2)
        return remaining;
    // Removal comes before the delete, so the registry is not left with a pointer to a freed
    // wrapper.
    if (gGlobalD3DDevice)
        gGlobalD3DDevice->RemoveResource(wrapper);
    delete wrapper;
    // Uses the pointer passed in, since the wrapper that held it no longer exists.
    return remaining == 1 ? object->Release() : 0;
}
} // namespace

ULONG ReleaseGraphicsResource(CWGraphicsResource* wrapper)
{
    IUnknown* object = static_cast<IUnknown*>(wrapper->GetD3DPtr());
    // Under the registry lock, so that the orphan release cannot see the count between this release
    // and the wrapper's removal and free the wrapper a second time.
    if (CD3DDevice* device = gGlobalD3DDevice)
    {
        CCriticalSectionLock lock(device->RegistryLock());
        return ReleaseAndForget(wrapper, object);
    }
    // With no device there is no registry, hence no lock to take and nothing to remove the wrapper
    // from.
    return ReleaseAndForget(wrapper, object);
}

CD3DSurface::CD3DSurface(IDirect3DSurface9* surface, CD3DTexture* container)
    : CWGraphicsSurface(surface), m_pContainer(container)
{
}

ULONG CD3DSurface::AddRef()
{
    return m_pD3DObject->AddRef();
}

ULONG CD3DSurface::Release()
{
    // A level surface counts on its texture and holds no registry reference: the texture decides.
    if (m_pContainer)
        return m_pD3DObject->Release();
    // A surface without a container is registered in its own right and follows the common rule.
    return ReleaseGraphicsResource(this);
}

int CD3DSurface::GetDesc(D3DSURFACE_DESC* pDesc)
{
    return Succeeded(Surface()->GetDesc(pDesc));
}

int CD3DSurface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD flags)
{
    // Held draws may still depend on this surface, so they are made before the caller can change
    // its pixels.
    DrawHeldDraws();
    return Succeeded(Surface()->LockRect(pLockedRect, pRect, flags));
}

int CD3DSurface::UnlockRect()
{
    return Succeeded(Surface()->UnlockRect());
}

// The type is asked for once and decides from then on whether the pointer may be cast to a 2D
// texture. A null texture is not asked and counts as 2D.
CD3DTexture::CD3DTexture(IDirect3DBaseTexture9* texture)
    : CWGraphicsTexture(texture), m_bVolume(texture && texture->GetType() == D3DRTYPE_VOLUMETEXTURE)
{
}

CD3DTexture::~CD3DTexture()
{
    for (CD3DSurface*& level : m_apLevelSurfaces)
    {
        // Slots that were never filled, or were emptied by DetachLevelSurface, are null, and
        // deleting null does nothing.
        delete level;
        level = nullptr;
    }
}

ULONG CD3DTexture::AddRef()
{
    return m_pD3DObject->AddRef();
}

ULONG CD3DTexture::Release()
{
    return ReleaseGraphicsResource(this);
}

// The 2D operations get their pointer here, so a volume texture is turned away before it could be
// cast to the wrong interface.
IDirect3DTexture9* CD3DTexture::Texture2D() const
{
    return m_bVolume ? nullptr : static_cast<IDirect3DTexture9*>(GetBaseTexture());
}

int CD3DTexture::LockRect(UINT level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD flags)
{
    DrawHeldDraws();
    IDirect3DTexture9* texture = Texture2D();
    return texture ? Succeeded(texture->LockRect(level, pLockedRect, pRect, flags)) : 0;
}

int CD3DTexture::UnlockRect(UINT level)
{
    IDirect3DTexture9* texture = Texture2D();
    return texture ? Succeeded(texture->UnlockRect(level)) : 0;
}

// The reference Direct3D adds for the returned surface passes to the caller along with the
// wrapper, and the caller gives it back through the wrapper's Release. Asking for the same level
// again returns the same wrapper.
int CD3DTexture::GetSurfaceLevel(UINT level, CWGraphicsSurface** ppSurface)
{
    IDirect3DTexture9* texture = Texture2D();
    if (!ppSurface)
        return 0;
    // Keeps the index inside the slot array: level 15 is the last one accepted.
    if (!texture || level >= kLevelSlots)
    {
        *ppSurface = nullptr;
        return 0;
    }
    IDirect3DSurface9* surface = nullptr;
    const HRESULT result = texture->GetSurfaceLevel(level, &surface);
    if (!surface)
    {
        *ppSurface = nullptr;
        return Succeeded(result);
    }
    CD3DSurface*& slot = m_apLevelSurfaces[level];
    if (!slot)
    {
        // The slot owns the new wrapper; the registry only lists it, without a reference.
        slot = new CD3DSurface(surface, this);
        if (gGlobalD3DDevice)
            gGlobalD3DDevice->AddResource(slot, 0);
    }
    else if (slot->GetD3DPtr() != static_cast<IUnknown*>(surface))
    {
        // Direct3D may answer with another surface object for the same level. Repointing the
        // existing wrapper keeps pointers that callers already hold usable.
        slot->Repoint(surface);
    }
    *ppSurface = slot;
    return Succeeded(result);
}

DWORD CD3DTexture::GetLevelCount()
{
    // Asked of the base interface, so this works for volume textures too.
    return GetBaseTexture()->GetLevelCount();
}

HRESULT CD3DTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* pDesc)
{
    IDirect3DTexture9* texture = Texture2D();
    // Unlike the lock calls, this returns the HRESULT itself, not 1 or 0.
    return texture ? texture->GetLevelDesc(level, pDesc) : D3DERR_INVALIDCALL;
}

void CD3DTexture::GenerateMipSubLevels()
{
    GetBaseTexture()->GenerateMipSubLevels();
}

// The pool is read from level 0, through the description type that fits the texture. If that fails
// the answer is D3DPOOL_DEFAULT, the pool whose resources must be released before a device reset.
D3DPOOL CD3DTexture::GetPool()
{
    if (IDirect3DTexture9* texture = Texture2D())
    {
        D3DSURFACE_DESC desc{};
        return texture->GetLevelDesc(0, &desc) == S_OK ? desc.Pool : D3DPOOL_DEFAULT;
    }
    D3DVOLUME_DESC desc{};
    auto* volume = static_cast<IDirect3DVolumeTexture9*>(GetBaseTexture());
    return volume->GetLevelDesc(0, &desc) == S_OK ? desc.Pool : D3DPOOL_DEFAULT;
}

// The caller becomes the wrapper's owner: with the slot cleared, the texture's destructor no
// longer deletes it. A level out of range gives null.
CD3DSurface* CD3DTexture::DetachLevelSurface(UINT level)
{
    if (level >= kLevelSlots)
        return nullptr;
    CD3DSurface* surface = m_apLevelSurfaces[level];
    m_apLevelSurfaces[level] = nullptr;
    return surface;
}

CD3DVertexDeclaration::CD3DVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
    : CWGraphicsVertexDeclaration(declaration)
{
}

ULONG CD3DVertexDeclaration::AddRef()
{
    return m_pD3DObject->AddRef();
}

ULONG CD3DVertexDeclaration::Release()
{
    return ReleaseGraphicsResource(this);
}

CD3DVertexBuffer::CD3DVertexBuffer(IDirect3DVertexBuffer9* buffer) : CWGraphicsVertexBuffer(buffer) {}

ULONG CD3DVertexBuffer::AddRef()
{
    return m_pD3DObject->AddRef();
}

ULONG CD3DVertexBuffer::Release()
{
    return ReleaseGraphicsResource(this);
}

// As in Direct3D, an offset and size of 0 lock the whole buffer.
int CD3DVertexBuffer::Lock(UINT offset, UINT size, void** ppData, DWORD flags)
{
    return Succeeded(Buffer()->Lock(offset, size, ppData, flags));
}

int CD3DVertexBuffer::Unlock()
{
    return Succeeded(Buffer()->Unlock());
}

CD3DIndexBuffer::CD3DIndexBuffer(IDirect3DIndexBuffer9* buffer) : CWGraphicsIndexBuffer(buffer) {}

ULONG CD3DIndexBuffer::AddRef()
{
    return m_pD3DObject->AddRef();
}

ULONG CD3DIndexBuffer::Release()
{
    return ReleaseGraphicsResource(this);
}

// Offset and size are in bytes: with 16-bit indices, index 10 starts at offset 20.
int CD3DIndexBuffer::Lock(UINT offset, UINT size, void** ppData, DWORD flags)
{
    return Succeeded(Buffer()->Lock(offset, size, ppData, flags));
}

int CD3DIndexBuffer::Unlock()
{
    return Succeeded(Buffer()->Unlock());
}
