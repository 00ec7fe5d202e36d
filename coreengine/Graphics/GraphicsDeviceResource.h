#pragma once

// The engine's interface of the Direct3D device. Wrapper arguments are handed on as their Direct3D
// objects (a null wrapper as null). Creations give a new registered wrapper through the out argument
// on success and leave it untouched on failure; the Get... queries of bound objects give the
// registered wrapper of the object together with the reference the query added, which the caller
// gives back through that wrapper's Release.

#include "coreengine/Graphics/GraphicsResource.h"

struct D3DXMACRO;
struct ID3DXInclude;
class CWGraphicsEffect;

class CWGraphicsDevice : public CWGraphicsResource
{
public:
    using CWGraphicsResource::CWGraphicsResource;
    int GetResourceType() override { return kGraphicsResourceDevice; }

    // Resets free the wrappers only the registry holds first; any non-negative result succeeds.
    virtual int Reset(D3DPRESENT_PARAMETERS*) { return 0; }
    virtual int ResetEx(D3DPRESENT_PARAMETERS*) { return 0; }
    IDirect3DDevice9* GetD3DDevice() { return static_cast<IDirect3DDevice9*>(m_pD3DObject); }
    virtual int BeginScene() { return 0; }
    virtual int EndScene() { return 0; }
    virtual int Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) { return 0; }

    // Textures from image files (width and height may be D3DX_DEFAULT or D3DX_DEFAULT_NONPOW2).
    virtual int CreateTextureFromFileEx(const char*, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, DWORD,
                                        DWORD, CWGraphicsTexture**)
    {
        return 0;
    }
    virtual int CreateTextureFromFileInMemoryEx(const void*, UINT, UINT, UINT, UINT, DWORD, D3DFORMAT,
                                                D3DPOOL, DWORD, DWORD, CWGraphicsTexture**)
    {
        return 0;
    }
    virtual int CreateVolumeTextureFromFileEx(const char*, UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                              DWORD, DWORD, CWGraphicsTexture**)
    {
        return 0;
    }
    virtual int CreateVolumeTextureFromFileInMemoryEx(const void*, UINT, UINT, UINT, UINT, UINT, DWORD,
                                                      D3DFORMAT, D3DPOOL, DWORD, DWORD, CWGraphicsTexture**)
    {
        return 0;
    }
    virtual int CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, CWGraphicsTexture**) { return 0; }
    virtual int CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                   CWGraphicsSurface**)
    {
        return 0;
    }
    virtual int CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                          CWGraphicsSurface**)
    {
        return 0;
    }
    virtual int CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, CWGraphicsIndexBuffer**) { return 0; }
    virtual int CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, CWGraphicsVertexBuffer**) { return 0; }
    virtual int CreateVertexDeclaration(const D3DVERTEXELEMENT9*, CWGraphicsVertexDeclaration**) { return 0; }
    // Effects from effect files; failures are logged with the compiler's messages.
    virtual int CreateEffectFromFile(const char*, const D3DXMACRO*, ID3DXInclude*, DWORD, CWGraphicsEffect**)
    {
        return 0;
    }
    virtual int CreateEffectFromFileInMemory(const void*, UINT, const D3DXMACRO*, ID3DXInclude*, DWORD,
                                             CWGraphicsEffect**)
    {
        return 0;
    }

    virtual int SetStreamSource(UINT, CWGraphicsVertexBuffer*, UINT, UINT) { return 0; }
    virtual int GetStreamSource(UINT, CWGraphicsVertexBuffer**, UINT*, UINT*) { return 0; }
    virtual int SetStreamSourceFreq(UINT, UINT) { return 0; }
    virtual int GetStreamSourceFreq(UINT, UINT*) { return 0; }
    virtual int SetVertexDeclaration(CWGraphicsVertexDeclaration*) { return 0; }
    virtual int GetVertexDeclaration(CWGraphicsVertexDeclaration**) { return 0; }
    virtual int SetRenderTarget(DWORD, CWGraphicsSurface*) { return 0; }
    virtual int GetRenderTarget(DWORD, CWGraphicsSurface**) { return 0; }
    virtual int SetDepthStencilSurface(CWGraphicsSurface*) { return 0; }
    virtual int GetDepthStencilSurface(CWGraphicsSurface**) { return 0; }
    virtual int SetIndices(CWGraphicsIndexBuffer*) { return 0; }
    virtual int GetIndices(CWGraphicsIndexBuffer**) { return 0; }
    virtual int SetRenderState(D3DRENDERSTATETYPE, DWORD) { return 0; }
    virtual int GetRenderState(D3DRENDERSTATETYPE, DWORD*) { return 0; }
    virtual int SetViewport(const D3DVIEWPORT9*) { return 0; }
    virtual int GetViewport(D3DVIEWPORT9*) { return 0; }
    virtual int DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) { return 0; }
    virtual int DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT,
                                       const void*, UINT)
    {
        return 0;
    }
    virtual int DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) { return 0; }
    virtual int DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) { return 0; }
    virtual int SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) { return 0; }
    virtual int GetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD*) { return 0; }
    virtual int SetTexture(DWORD, CWGraphicsTexture*) { return 0; }
    virtual int GetTexture(DWORD, CWGraphicsTexture**) { return 0; }
    // The copies need both wrappers.
    virtual int UpdateSurface(CWGraphicsSurface*, const RECT*, CWGraphicsSurface*, const POINT*) { return 0; }
    virtual int UpdateTexture(CWGraphicsTexture*, CWGraphicsTexture*) { return 0; }
    virtual int StretchRect(CWGraphicsSurface*, const RECT*, CWGraphicsSurface*, const RECT*,
                            D3DTEXTUREFILTERTYPE)
    {
        return 0;
    }
};
