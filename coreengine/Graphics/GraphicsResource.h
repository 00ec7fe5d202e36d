#pragma once

// The engine's view of Direct3D objects: every texture, surface, buffer, declaration, effect and the
// device itself is reached through one of these interfaces, whose implementations (the CD3D...
// classes) are the only code that calls Direct3D. A wrapper keeps no count of its own: AddRef and
// Release act on the Direct3D object's count, of which the device's registry owns one reference per
// registered wrapper. Operations that forward one Direct3D call return 1 when it returned S_OK and
// 0 otherwise; the interfaces' own implementations do nothing and return 0.

#include "platform/d3d9/D3D9Interfaces.h"

// Type codes of GetResourceType.
enum EGraphicsResourceType : int
{
    kGraphicsResourceBase = 0,
    kGraphicsResourceSurface = 1,
    kGraphicsResourceTexture = 2,
    kGraphicsResourceVertexDeclaration = 3,
    kGraphicsResourceVertexBuffer = 4,
    kGraphicsResourceIndexBuffer = 5,
    kGraphicsResourceEffect = 6,
    kGraphicsResourceDevice = 7
};

class CWGraphicsResource
{
public:
    explicit CWGraphicsResource(IUnknown* object = nullptr) : m_pD3DObject(object) {}
    // Never touches the Direct3D object: its references belong to the registry and the users.
    virtual ~CWGraphicsResource() = default;
    CWGraphicsResource(const CWGraphicsResource&) = delete;
    CWGraphicsResource& operator=(const CWGraphicsResource&) = delete;

    // The object's new reference count.
    virtual ULONG AddRef() { return 0; }
    // The object's remaining count; at 1 or 0 the wrapper leaves the registry and deletes itself.
    virtual ULONG Release() { return 0; }
    virtual void* GetD3DPtr() { return m_pD3DObject; }
    virtual int GetResourceType() { return kGraphicsResourceBase; }

protected:
    IUnknown* m_pD3DObject;
};

class CWGraphicsSurface : public CWGraphicsResource
{
public:
    using CWGraphicsResource::CWGraphicsResource;
    int GetResourceType() override { return kGraphicsResourceSurface; }

    virtual int GetDesc(D3DSURFACE_DESC*) { return 0; }
    virtual int LockRect(D3DLOCKED_RECT*, const RECT*, DWORD) { return 0; }
    virtual int UnlockRect() { return 0; }
};

class CWGraphicsTexture : public CWGraphicsResource
{
public:
    using CWGraphicsResource::CWGraphicsResource;
    int GetResourceType() override { return kGraphicsResourceTexture; }

    virtual int LockRect(UINT, D3DLOCKED_RECT*, const RECT*, DWORD) { return 0; }
    virtual int UnlockRect(UINT) { return 0; }
    // The surface wrapper of a level (0 to 15), owned by the texture; the call adds one reference
    // that the caller gives back through the surface's Release.
    virtual int GetSurfaceLevel(UINT, CWGraphicsSurface** ppSurface)
    {
        if (ppSurface)
            *ppSurface = nullptr;
        return 0;
    }
    virtual DWORD GetLevelCount() { return 0; }
    // The Direct3D result itself.
    virtual HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC*) { return 0; }
    virtual void GenerateMipSubLevels() {}
    // The memory pool the texture lives in (not a Direct3D slot: it tells what a device reset takes).
    virtual D3DPOOL GetPool() { return D3DPOOL_DEFAULT; }
};

class CWGraphicsVertexDeclaration : public CWGraphicsResource
{
public:
    using CWGraphicsResource::CWGraphicsResource;
    int GetResourceType() override { return kGraphicsResourceVertexDeclaration; }
};

class CWGraphicsVertexBuffer : public CWGraphicsResource
{
public:
    using CWGraphicsResource::CWGraphicsResource;
    int GetResourceType() override { return kGraphicsResourceVertexBuffer; }

    virtual int Lock(UINT, UINT, void**, DWORD) { return 0; }
    virtual int Unlock() { return 0; }
};

class CWGraphicsIndexBuffer : public CWGraphicsResource
{
public:
    using CWGraphicsResource::CWGraphicsResource;
    int GetResourceType() override { return kGraphicsResourceIndexBuffer; }

    virtual int Lock(UINT, UINT, void**, DWORD) { return 0; }
    virtual int Unlock() { return 0; }
};
