#pragma once

// The Direct3D 9 implementations of the resource interfaces. Each wrapper holds its object's
// interface pointer; the release rule (ReleaseGraphicsResource) ends a wrapper, and frees its
// object, as soon as the device's registry holds the only reference left.

#include "coreengine/Graphics/GraphicsResource.h"

class CD3DTexture;

// Release of every registered wrapper: drops the caller's reference; when the registry's is then the
// only one left (or none is), the wrapper leaves the registry, gives up that reference and deletes
// itself. Returns the object's remaining count (0 once it is gone).
ULONG ReleaseGraphicsResource(CWGraphicsResource* wrapper);

class CD3DSurface final : public CWGraphicsSurface
{
public:
    // A level surface belongs to its texture: it is registered without a reference of its own and
    // leaves the registry only with the texture.
    explicit CD3DSurface(IDirect3DSurface9* surface, CD3DTexture* container = nullptr);

    ULONG AddRef() override;
    ULONG Release() override;
    int GetDesc(D3DSURFACE_DESC* pDesc) override;
    int LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD flags) override;
    int UnlockRect() override;

    CD3DTexture* GetContainer() const { return m_pContainer; }
    void Repoint(IDirect3DSurface9* surface) { m_pD3DObject = surface; }

private:
    IDirect3DSurface9* Surface() const { return static_cast<IDirect3DSurface9*>(m_pD3DObject); }

    CD3DTexture* m_pContainer;
};

// A 2D texture, or a volume texture (whose 2D operations then fail).
class CD3DTexture final : public CWGraphicsTexture
{
public:
    static constexpr UINT kLevelSlots = 16;

    explicit CD3DTexture(IDirect3DBaseTexture9* texture);
    // Level wrappers still held go with the texture.
    ~CD3DTexture() override;

    ULONG AddRef() override;
    ULONG Release() override;
    int LockRect(UINT level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD flags) override;
    int UnlockRect(UINT level) override;
    // Levels of 16 and more have no slot and are refused: 0, a null surface, nothing asked of Direct3D.
    int GetSurfaceLevel(UINT level, CWGraphicsSurface** ppSurface) override;
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* pDesc) override;
    void GenerateMipSubLevels() override;
    D3DPOOL GetPool() override;

    // Hands a level's wrapper over and clears its slot (null when the slot is empty).
    CD3DSurface* DetachLevelSurface(UINT level);
    IDirect3DBaseTexture9* GetBaseTexture() const
    {
        return static_cast<IDirect3DBaseTexture9*>(m_pD3DObject);
    }

private:
    // Null for a volume texture.
    IDirect3DTexture9* Texture2D() const;

    bool m_bVolume;
    CD3DSurface* m_apLevelSurfaces[kLevelSlots] = {};
};

class CD3DVertexDeclaration final : public CWGraphicsVertexDeclaration
{
public:
    explicit CD3DVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
    ULONG AddRef() override;
    ULONG Release() override;
};

class CD3DVertexBuffer final : public CWGraphicsVertexBuffer
{
public:
    explicit CD3DVertexBuffer(IDirect3DVertexBuffer9* buffer);
    ULONG AddRef() override;
    ULONG Release() override;
    int Lock(UINT offset, UINT size, void** ppData, DWORD flags) override;
    int Unlock() override;

private:
    IDirect3DVertexBuffer9* Buffer() const { return static_cast<IDirect3DVertexBuffer9*>(m_pD3DObject); }
};

class CD3DIndexBuffer final : public CWGraphicsIndexBuffer
{
public:
    explicit CD3DIndexBuffer(IDirect3DIndexBuffer9* buffer);
    ULONG AddRef() override;
    ULONG Release() override;
    int Lock(UINT offset, UINT size, void** ppData, DWORD flags) override;
    int Unlock() override;

private:
    IDirect3DIndexBuffer9* Buffer() const { return static_cast<IDirect3DIndexBuffer9*>(m_pD3DObject); }
};

// The Direct3D interface pointer of a wrapper, null for a null wrapper.
template <typename D3DType> D3DType* D3DPtrOf(CWGraphicsResource* wrapper)
{
    return wrapper ? static_cast<D3DType*>(static_cast<IUnknown*>(wrapper->GetD3DPtr())) : nullptr;
}
