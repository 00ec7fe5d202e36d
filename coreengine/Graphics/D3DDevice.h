#pragma once

// The Direct3D 9 device behind CWGraphicsDevice, with the registry of every wrapper it handed out.
// The registry owns one reference of each wrapper's object (none for texture level surfaces), so
// an object's count is 1 + the references its users hold. It answers three needs: queries of bound
// objects give back the registered wrapper instead of a new one; a wrapper goes the moment only the
// registry holds its object; and before a reset the wrappers nobody else holds are freed so that the
// reset can succeed. Registry operations hold a re-entrant lock for their whole run.

#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Templates/DynArray.h"
#include "platform/win32/CriticalSection.h"

class CD3DDevice final : public CWGraphicsDevice
{
public:
    // Sets gGlobalD3DDevice and wraps the device's back buffer and depth-stencil surface.
    explicit CD3DDevice(IDirect3DDevice9* device);
    // Frees the wrappers only the registry still holds. Wrappers their users still hold are let go
    // by the registry and end at their last Release. The device's own reference is not touched.
    ~CD3DDevice() override;

    // The device wrapper is owned by the graphics context and never registered: these only count.
    ULONG AddRef() override;
    ULONG Release() override;

    int Reset(D3DPRESENT_PARAMETERS* pParameters) override;
    int ResetEx(D3DPRESENT_PARAMETERS* pParameters) override;
    int BeginScene() override;
    int EndScene() override;
    int Clear(DWORD count, const D3DRECT* pRects, DWORD flags, D3DCOLOR color, float z,
              DWORD stencil) override;

    int CreateTextureFromFileEx(const char* file, UINT width, UINT height, UINT mipLevels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                CWGraphicsTexture** ppTexture) override;
    int CreateTextureFromFileInMemoryEx(const void* pData, UINT size, UINT width, UINT height, UINT mipLevels,
                                        DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                        DWORD mipFilter, CWGraphicsTexture** ppTexture) override;
    int CreateVolumeTextureFromFileEx(const char* file, UINT width, UINT height, UINT depth, UINT mipLevels,
                                      DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                      DWORD mipFilter, CWGraphicsTexture** ppTexture) override;
    int CreateVolumeTextureFromFileInMemoryEx(const void* pData, UINT size, UINT width, UINT height,
                                              UINT depth, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                              D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                              CWGraphicsTexture** ppTexture) override;
    int CreateEffectFromFile(const char* file, const D3DXMACRO* pDefines, ID3DXInclude* pInclude, DWORD flags,
                             CWGraphicsEffect** ppEffect) override;
    int CreateEffectFromFileInMemory(const void* pData, UINT size, const D3DXMACRO* pDefines,
                                     ID3DXInclude* pInclude, DWORD flags,
                                     CWGraphicsEffect** ppEffect) override;
    int CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                      CWGraphicsTexture** ppTexture) override;
    int CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                           DWORD quality, BOOL lockable, CWGraphicsSurface** ppSurface) override;
    int CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                  DWORD quality, BOOL discard, CWGraphicsSurface** ppSurface) override;
    int CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          CWGraphicsIndexBuffer** ppBuffer) override;
    int CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                           CWGraphicsVertexBuffer** ppBuffer) override;
    int CreateVertexDeclaration(const D3DVERTEXELEMENT9* pElements,
                                CWGraphicsVertexDeclaration** ppDeclaration) override;

    int SetStreamSource(UINT stream, CWGraphicsVertexBuffer* pBuffer, UINT offset, UINT stride) override;
    int GetStreamSource(UINT stream, CWGraphicsVertexBuffer** ppBuffer, UINT* pOffset,
                        UINT* pStride) override;
    int SetStreamSourceFreq(UINT stream, UINT setting) override;
    int GetStreamSourceFreq(UINT stream, UINT* pSetting) override;
    int SetVertexDeclaration(CWGraphicsVertexDeclaration* pDeclaration) override;
    int GetVertexDeclaration(CWGraphicsVertexDeclaration** ppDeclaration) override;
    int SetRenderTarget(DWORD index, CWGraphicsSurface* pSurface) override;
    int GetRenderTarget(DWORD index, CWGraphicsSurface** ppSurface) override;
    int SetDepthStencilSurface(CWGraphicsSurface* pSurface) override;
    int GetDepthStencilSurface(CWGraphicsSurface** ppSurface) override;
    int SetIndices(CWGraphicsIndexBuffer* pBuffer) override;
    int GetIndices(CWGraphicsIndexBuffer** ppBuffer) override;
    int SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    int GetRenderState(D3DRENDERSTATETYPE state, DWORD* pValue) override;
    int SetViewport(const D3DVIEWPORT9* pViewport) override;
    int GetViewport(D3DVIEWPORT9* pViewport) override;
    int DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                             UINT startIndex, UINT primitiveCount) override;
    int DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount,
                               UINT primitiveCount, const void* pIndexData, D3DFORMAT indexFormat,
                               const void* pVertexData, UINT stride) override;
    int DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    int DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* pVertexData,
                        UINT stride) override;
    int SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    int GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* pValue) override;
    int SetTexture(DWORD stage, CWGraphicsTexture* pTexture) override;
    int GetTexture(DWORD stage, CWGraphicsTexture** ppTexture) override;
    int UpdateSurface(CWGraphicsSurface* pSource, const RECT* pSourceRect, CWGraphicsSurface* pDestination,
                      const POINT* pDestinationPoint) override;
    int UpdateTexture(CWGraphicsTexture* pSource, CWGraphicsTexture* pDestination) override;
    int StretchRect(CWGraphicsSurface* pSource, const RECT* pSourceRect, CWGraphicsSurface* pDestination,
                    const RECT* pDestinationRect, D3DTEXTUREFILTERTYPE filter) override;

    // The registry. A duplicate (the same wrapper, or another wrapper of the same object) is logged
    // and registered all the same; removing a wrapper that is not listed is logged and ignored.
    void AddResource(CWGraphicsResource* pResource, int addRef);
    void RemoveResource(CWGraphicsResource* pResource);
    // The first wrapper of the object; null (and logged) when none, null without a message for null.
    CWGraphicsResource* FindResourceByD3DPtr(void* pObject);
    int IsResourceUnique(CWGraphicsResource* pResource);
    // Frees the first wrapper that only the registry holds: 1, or 0 when there is none.
    int ReleaseOrphan();
    // Frees every wrapper that only the registry holds.
    void ReleaseEveryOrphan();
    void WrapDefaultSurfaces();

    int GetResourceCount();
    CWGraphicsResource* GetResource(int index);
    CRITICAL_SECTION* RegistryLock() { return &m_RegistryLock; }

    IDirect3DDevice9* Device() const { return static_cast<IDirect3DDevice9*>(m_pD3DObject); }

private:
    // Registers a new wrapper of a created object with a reference of the registry's own and writes it
    // out; the creation's reference is the caller's.
    template <typename Wrapper, typename Interface, typename Object>
    int AdoptNew(HRESULT result, Object* pObject, Interface** ppOut);
    // The registered wrapper of an object a query returned; an object nobody registered gives null
    // and its reference goes back at once, since no wrapper can return it.
    template <typename Interface> int AnswerRegistered(HRESULT result, IUnknown* pObject, Interface** ppOut);
    int FinishReset(HRESULT result, const char* function, const char* successMessage);
    void LetGoOfHeldWrappers();

    DynArray<CWGraphicsResource*> m_Registry;
    CRITICAL_SECTION m_RegistryLock;
};

// The one device wrapper, while it exists.
extern CD3DDevice* gGlobalD3DDevice;

// Null when the wrapper cannot be made. The caller owns it and ends it with delete.
CD3DDevice* CreateD3DDeviceWrapper(IDirect3DDevice9* device);

// One orphan of the device wrapper's registry, once per presented frame.
int ReleaseGraphicsOrphan();
// Every orphan at once: after a whole level let go of its pictures, which would otherwise stay on the
// device for as many frames as there are of them, and take memory the next level could have reused.
void ReleaseEveryGraphicsOrphan();
