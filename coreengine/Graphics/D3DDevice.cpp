/*
 * Forwards the engine's graphics calls to the Direct3D 9 device and translates between wrappers
 * and Direct3D objects. Creations go through AdoptNew, which wraps and registers the new object;
 * queries of bound objects go through AnswerRegistered, which finds the wrapper registered
 * earlier. Calls that draw, copy, or set or read device state first run DrawHeldDraws, so that
 * draws still held back go out ahead of them; creations do not. Results come back as 1 for S_OK
 * and 0 for anything else, so the error code itself is lost to the caller.
 */
#include "coreengine/Graphics/D3DDevice.h"

#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/HeldDraws.h"
#include "platform/d3dx9/Texture/D3DXTexture.h"

#include <new>

namespace
{
// Compares with S_OK and does not use the SUCCEEDED macro, so another success code such as S_FALSE
// also counts as 0.
int Succeeded(HRESULT result)
{
    return result == S_OK ? 1 : 0;
}
} // namespace

// Object is deduced from the pointer passed in, so a caller's cast decides which pointer type the
// wrapper's constructor receives. On failure *ppOut is left as it was, so callers must go by the
// return value.
template <typename Wrapper, typename Interface, typename Object>
int CD3DDevice::AdoptNew(HRESULT result, Object* pObject, Interface** ppOut)
{
    if (result != S_OK || !pObject)
    {
        // An object that came with a result other than S_OK is dropped here, since nobody else
        // would release it.
        if (pObject)
            pObject->Release();
        return 0;
    }
    auto* wrapper = new (std::nothrow) Wrapper(pObject);
    if (!wrapper)
    {
        // Without a wrapper nobody could give back the creation's reference.
        pObject->Release();
        return 0;
    }
    // The registry takes a second reference here. A new object therefore has a count of 2, one for
    // the registry and one for the caller, and falls to 1 when the caller releases it, which marks
    // it as an orphan.
    AddResource(wrapper, 1);
    *ppOut = wrapper;
    return 1;
}

// Direct3D's Get calls add a reference to the object they return. When a wrapper is found, that
// reference passes to the caller, who must release it through the wrapper: a buffer with one user
// goes from 2 to 3 and back to 2. The return value reports only the query, so it can be 1 while
// *ppOut is null, either because nothing is bound or because the object is not registered.
template <typename Interface>
int CD3DDevice::AnswerRegistered(HRESULT result, IUnknown* pObject, Interface** ppOut)
{
    // The lookup comes before the release, as pObject may not outlive it.
    CWGraphicsResource* found = FindResourceByD3DPtr(pObject);
    if (pObject && !found)
        pObject->Release();
    *ppOut = dynamic_cast<Interface*>(found);
    return Succeeded(result);
}

ULONG CD3DDevice::AddRef()
{
    return m_pD3DObject->AddRef();
}

// The count returned is the device's own. Reaching zero does not delete this wrapper, which its
// owner has to do.
ULONG CD3DDevice::Release()
{
    return m_pD3DObject->Release();
}

int CD3DDevice::BeginScene()
{
    // Held draws go out before the scene state changes, and in EndScene while the scene is still
    // open, since Direct3D 9 draws only between the two calls.
    DrawHeldDraws();
    return Succeeded(Device()->BeginScene());
}

int CD3DDevice::EndScene()
{
    DrawHeldDraws();
    return Succeeded(Device()->EndScene());
}

int CD3DDevice::Clear(DWORD count, const D3DRECT* pRects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    // Draws held from before the clear must land first, or they would appear on top of the cleared
    // picture.
    DrawHeldDraws();
    return Succeeded(Device()->Clear(count, pRects, flags, color, z, stencil));
}

// The fixed arguments are a colour key of 0, which turns colour keying off, and null for the image
// information and palette, which are therefore not reported back.
int CD3DDevice::CreateTextureFromFileEx(const char* file, UINT width, UINT height, UINT mipLevels,
                                        DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                        DWORD mipFilter, CWGraphicsTexture** ppTexture)
{
    IDirect3DTexture9* texture = nullptr;
    const HRESULT result =
        D3DXCreateTextureFromFileExA(Device(), file, width, height, mipLevels, usage, format, pool, filter,
                                     mipFilter, 0, nullptr, nullptr, &texture);
    // The cast to the base interface lets 2D and volume textures share the one wrapper
    // CD3DTexture.
    return AdoptNew<CD3DTexture>(result, static_cast<IDirect3DBaseTexture9*>(texture), ppTexture);
}

// Differs from the file version only in its source: size is the number of bytes at pData, which
// holds a whole image file and not bare pixels.
int CD3DDevice::CreateTextureFromFileInMemoryEx(const void* pData, UINT size, UINT width, UINT height,
                                                UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                DWORD filter, DWORD mipFilter, CWGraphicsTexture** ppTexture)
{
    IDirect3DTexture9* texture = nullptr;
    const HRESULT result =
        D3DXCreateTextureFromFileInMemoryEx(Device(), pData, size, width, height, mipLevels, usage, format,
                                            pool, filter, mipFilter, 0, nullptr, nullptr, &texture);
    return AdoptNew<CD3DTexture>(result, static_cast<IDirect3DBaseTexture9*>(texture), ppTexture);
}

int CD3DDevice::CreateVolumeTextureFromFileEx(const char* file, UINT width, UINT height, UINT depth,
                                              UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                              DWORD filter, DWORD mipFilter, CWGraphicsTexture** ppTexture)
{
    IDirect3DVolumeTexture9* texture = nullptr;
    const HRESULT result =
        D3DXCreateVolumeTextureFromFileExA(Device(), file, width, height, depth, mipLevels, usage, format,
                                           pool, filter, mipFilter, 0, nullptr, nullptr, &texture);
    return AdoptNew<CD3DTexture>(result, static_cast<IDirect3DBaseTexture9*>(texture), ppTexture);
}

// The volume counterpart of the in-memory loader; depth adds the third dimension, and the result
// is adopted as a base texture like the others.
int CD3DDevice::CreateVolumeTextureFromFileInMemoryEx(const void* pData, UINT size, UINT width, UINT height,
                                                      UINT depth, UINT mipLevels, DWORD usage,
                                                      D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                                      DWORD mipFilter, CWGraphicsTexture** ppTexture)
{
    IDirect3DVolumeTexture9* texture = nullptr;
    const HRESULT result = D3DXCreateVolumeTextureFromFileInMemoryEx(
        Device(), pData, size, width, height, depth, mipLevels, usage, format, pool, filter, mipFilter, 0,
        nullptr, nullptr, &texture);
    return AdoptNew<CD3DTexture>(result, static_cast<IDirect3DBaseTexture9*>(texture), ppTexture);
}

// With levels at 0 Direct3D makes the full mip chain: a 256 x 256 texture gets 9 levels, from 256
// down to 1.
int CD3DDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, CWGraphicsTexture** ppTexture)
{
    IDirect3DTexture9* texture = nullptr;
    const HRESULT result =
        Device()->CreateTexture(width, height, levels, usage, format, pool, &texture, nullptr);
    return AdoptNew<CD3DTexture>(result, static_cast<IDirect3DBaseTexture9*>(texture), ppTexture);
}

// The surface is only created and registered here; it takes no part in drawing until
// SetRenderTarget binds it.
int CD3DDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                   DWORD quality, BOOL lockable, CWGraphicsSurface** ppSurface)
{
    IDirect3DSurface9* surface = nullptr;
    const HRESULT result = Device()->CreateRenderTarget(width, height, format, multiSample, quality, lockable,
                                                        &surface, nullptr);
    return AdoptNew<CD3DSurface>(result, surface, ppSurface);
}

int CD3DDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                          D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                          CWGraphicsSurface** ppSurface)
{
    IDirect3DSurface9* surface = nullptr;
    const HRESULT result = Device()->CreateDepthStencilSurface(width, height, format, multiSample, quality,
                                                               discard, &surface, nullptr);
    return AdoptNew<CD3DSurface>(result, surface, ppSurface);
}

// The length is in bytes, not indices: 300 indices of D3DFMT_INDEX16 need 600.
int CD3DDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  CWGraphicsIndexBuffer** ppBuffer)
{
    IDirect3DIndexBuffer9* buffer = nullptr;
    const HRESULT result = Device()->CreateIndexBuffer(length, usage, format, pool, &buffer, nullptr);
    return AdoptNew<CD3DIndexBuffer>(result, buffer, ppBuffer);
}

int CD3DDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   CWGraphicsVertexBuffer** ppBuffer)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    const HRESULT result = Device()->CreateVertexBuffer(length, usage, fvf, pool, &buffer, nullptr);
    return AdoptNew<CD3DVertexBuffer>(result, buffer, ppBuffer);
}

// There is no element count, so Direct3D reads pElements up to the D3DDECL_END entry; an array
// without it would be read past its end.
int CD3DDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pElements,
                                        CWGraphicsVertexDeclaration** ppDeclaration)
{
    IDirect3DVertexDeclaration9* declaration = nullptr;
    const HRESULT result = Device()->CreateVertexDeclaration(pElements, &declaration);
    return AdoptNew<CD3DVertexDeclaration>(result, declaration, ppDeclaration);
}

// Draws held so far must go out with the old buffer still bound, which is why the flush comes
// first here and in the other setters.
int CD3DDevice::SetStreamSource(UINT stream, CWGraphicsVertexBuffer* pBuffer, UINT offset, UINT stride)
{
    DrawHeldDraws();
    return Succeeded(
        Device()->SetStreamSource(stream, D3DPtrOf<IDirect3DVertexBuffer9>(pBuffer), offset, stride));
}

// The offset and stride are written by Direct3D directly; only the buffer goes through the
// registry. A caller that gets a buffer owes it a Release.
int CD3DDevice::GetStreamSource(UINT stream, CWGraphicsVertexBuffer** ppBuffer, UINT* pOffset, UINT* pStride)
{
    DrawHeldDraws();
    IDirect3DVertexBuffer9* buffer = nullptr;
    const HRESULT result = Device()->GetStreamSource(stream, &buffer, pOffset, pStride);
    return AnswerRegistered(result, buffer, ppBuffer);
}

int CD3DDevice::SetStreamSourceFreq(UINT stream, UINT setting)
{
    DrawHeldDraws();
    return Succeeded(Device()->SetStreamSourceFreq(stream, setting));
}

// Even plain reads flush the held draws first, so a query is a point where pending drawing goes
// out.
int CD3DDevice::GetStreamSourceFreq(UINT stream, UINT* pSetting)
{
    DrawHeldDraws();
    return Succeeded(Device()->GetStreamSourceFreq(stream, pSetting));
}

int CD3DDevice::SetVertexDeclaration(CWGraphicsVertexDeclaration* pDeclaration)
{
    DrawHeldDraws();
    return Succeeded(Device()->SetVertexDeclaration(D3DPtrOf<IDirect3DVertexDeclaration9>(pDeclaration)));
}

int CD3DDevice::GetVertexDeclaration(CWGraphicsVertexDeclaration** ppDeclaration)
{
    DrawHeldDraws();
    IDirect3DVertexDeclaration9* declaration = nullptr;
    const HRESULT result = Device()->GetVertexDeclaration(&declaration);
    return AnswerRegistered(result, declaration, ppDeclaration);
}

// Setting target 0 makes Direct3D reset the viewport to the whole new surface, so a smaller
// viewport has to be set after this call, not before.
int CD3DDevice::SetRenderTarget(DWORD index, CWGraphicsSurface* pSurface)
{
    DrawHeldDraws();
    return Succeeded(Device()->SetRenderTarget(index, D3DPtrOf<IDirect3DSurface9>(pSurface)));
}

int CD3DDevice::GetRenderTarget(DWORD index, CWGraphicsSurface** ppSurface)
{
    DrawHeldDraws();
    IDirect3DSurface9* surface = nullptr;
    const HRESULT result = Device()->GetRenderTarget(index, &surface);
    return AnswerRegistered(result, surface, ppSurface);
}

int CD3DDevice::SetDepthStencilSurface(CWGraphicsSurface* pSurface)
{
    DrawHeldDraws();
    return Succeeded(Device()->SetDepthStencilSurface(D3DPtrOf<IDirect3DSurface9>(pSurface)));
}

// With no depth surface bound Direct3D reports an error, so the caller gets both 0 and a null
// surface.
int CD3DDevice::GetDepthStencilSurface(CWGraphicsSurface** ppSurface)
{
    DrawHeldDraws();
    IDirect3DSurface9* surface = nullptr;
    const HRESULT result = Device()->GetDepthStencilSurface(&surface);
    return AnswerRegistered(result, surface, ppSurface);
}

int CD3DDevice::SetIndices(CWGraphicsIndexBuffer* pBuffer)
{
    DrawHeldDraws();
    return Succeeded(Device()->SetIndices(D3DPtrOf<IDirect3DIndexBuffer9>(pBuffer)));
}

int CD3DDevice::GetIndices(CWGraphicsIndexBuffer** ppBuffer)
{
    DrawHeldDraws();
    IDirect3DIndexBuffer9* buffer = nullptr;
    const HRESULT result = Device()->GetIndices(&buffer);
    return AnswerRegistered(result, buffer, ppBuffer);
}

int CD3DDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    DrawHeldDraws();
    return Succeeded(Device()->SetRenderState(state, value));
}

int CD3DDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* pValue)
{
    DrawHeldDraws();
    return Succeeded(Device()->GetRenderState(state, pValue));
}

int CD3DDevice::SetViewport(const D3DVIEWPORT9* pViewport)
{
    DrawHeldDraws();
    return Succeeded(Device()->SetViewport(pViewport));
}

int CD3DDevice::GetViewport(D3DVIEWPORT9* pViewport)
{
    DrawHeldDraws();
    return Succeeded(Device()->GetViewport(pViewport));
}

// The count is in primitives: 2 triangles of a list read 6 indices from startIndex on. baseVertex
// is added to each index, so index 3 with baseVertex 100 reads vertex 103, while minIndex and
// vertexCount describe the index range before that addition.
int CD3DDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                     UINT startIndex, UINT primitiveCount)
{
    DrawHeldDraws();
    return Succeeded(
        Device()->DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount));
}

// Reads vertices and indices straight from the caller's memory. Direct3D clears stream 0 and the
// index buffer afterwards, so both have to be set again before a draw from buffers.
int CD3DDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount,
                                       UINT primitiveCount, const void* pIndexData, D3DFORMAT indexFormat,
                                       const void* pVertexData, UINT stride)
{
    DrawHeldDraws();
    return Succeeded(Device()->DrawIndexedPrimitiveUP(type, minVertexIndex, vertexCount, primitiveCount,
                                                      pIndexData, indexFormat, pVertexData, stride));
}

int CD3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    DrawHeldDraws();
    return Succeeded(Device()->DrawPrimitive(type, startVertex, primitiveCount));
}

// Like the indexed version, this leaves stream 0 unset, so the next draw from a vertex buffer
// needs SetStreamSource again.
int CD3DDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* pVertexData,
                                UINT stride)
{
    DrawHeldDraws();
    return Succeeded(Device()->DrawPrimitiveUP(type, primitiveCount, pVertexData, stride));
}

int CD3DDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    DrawHeldDraws();
    return Succeeded(Device()->SetSamplerState(sampler, type, value));
}

int CD3DDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* pValue)
{
    DrawHeldDraws();
    return Succeeded(Device()->GetSamplerState(sampler, type, pValue));
}

int CD3DDevice::SetTexture(DWORD stage, CWGraphicsTexture* pTexture)
{
    DrawHeldDraws();
    // Asks for the base interface, the same pointer type the creators gave CD3DTexture, so 2D and
    // volume textures bind alike.
    return Succeeded(Device()->SetTexture(stage, D3DPtrOf<IDirect3DBaseTexture9>(pTexture)));
}

int CD3DDevice::GetTexture(DWORD stage, CWGraphicsTexture** ppTexture)
{
    DrawHeldDraws();
    IDirect3DBaseTexture9* texture = nullptr;
    const HRESULT result = Device()->GetTexture(stage, &texture);
    return AnswerRegistered(result, texture, ppTexture);
}

int CD3DDevice::UpdateSurface(CWGraphicsSurface* pSource, const RECT* pSourceRect,
                              CWGraphicsSurface* pDestination, const POINT* pDestinationPoint)
{
    DrawHeldDraws();
    // A copy needs both ends, so a null wrapper is answered with 0 without asking the device. The
    // held draws have gone out by then all the same.
    if (!pSource || !pDestination)
        return 0;
    return Succeeded(Device()->UpdateSurface(D3DPtrOf<IDirect3DSurface9>(pSource), pSourceRect,
                                             D3DPtrOf<IDirect3DSurface9>(pDestination), pDestinationPoint));
}

// Copies whole textures and, like UpdateSurface, works only from system memory to the default
// pool; Direct3D refuses other pools, which shows up as 0.
int CD3DDevice::UpdateTexture(CWGraphicsTexture* pSource, CWGraphicsTexture* pDestination)
{
    DrawHeldDraws();
    if (!pSource || !pDestination)
        return 0;
    return Succeeded(Device()->UpdateTexture(D3DPtrOf<IDirect3DBaseTexture9>(pSource),
                                             D3DPtrOf<IDirect3DBaseTexture9>(pDestination)));
}

// Copies between surfaces on the device, scaling with the filter when the rectangles differ in
// size. A null rectangle stands for the whole surface, whereas a null surface ends the call with
// 0.
int CD3DDevice::StretchRect(CWGraphicsSurface* pSource, const RECT* pSourceRect,
                            CWGraphicsSurface* pDestination, const RECT* pDestinationRect,
                            D3DTEXTUREFILTERTYPE filter)
{
    // The source may be a render target that held draws are still to fill, so they must go out
    // before it is read.
    DrawHeldDraws();
    if (!pSource || !pDestination)
        return 0;
    return Succeeded(Device()->StretchRect(D3DPtrOf<IDirect3DSurface9>(pSource), pSourceRect,
                                           D3DPtrOf<IDirect3DSurface9>(pDestination), pDestinationRect,
                                           filter));
}
