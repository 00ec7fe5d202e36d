/*
 * Checks the arguments of the device's creation calls, obtains storage where the object needs it
 * and hands the caller a new object. Textures pass through ValidateTexture and surfaces through
 * CheckSurfaceArguments; both then ask MakeStorage for storage that the new object takes over.
 * Buffers make no backend call here, because the draw path flushes their contents later. Each out
 * pointer is written last, so a call that fails leaves it as it was.
 */
#include "platform/d3d9/MipLevels.h"
#include "platform/d3d9/core/BufferImpl.h"
#include "platform/d3d9/core/DeviceImpl.h"
#include "platform/d3d9/core/QueryImpl.h"
#include "platform/d3d9/core/SurfaceImpl.h"
#include "platform/d3d9/core/TextureImpl.h"
#include "platform/d3d9/core/VertexDeclarationImpl.h"

namespace d3d9core
{
namespace
{
// Inclusive limit for each side of 2D textures and of all surfaces: 8192 passes, 8193 fails.
constexpr UINT kMaxTextureExtent = 8192;
constexpr UINT kMaxVolumeExtent = 2048;
// This is 268,435,456 bytes, and a buffer of exactly this length is still accepted.
constexpr UINT kMaxBufferBytes = 1u << 28;

// D3DPOOL arrives from the caller and may hold any integer, so values other than these four are
// refused before the pool steers any later choice.
bool IsPool(D3DPOOL pool)
{
    return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM ||
           pool == D3DPOOL_SCRATCH;
}

bool UsageFitsPool(DWORD usage, D3DPOOL pool)
{
    // Resources that are rendered into exist only in the default pool, so either usage with a
    // managed, system memory or scratch pool fails.
    if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT)
        return false;
    // Dynamic and managed exclude each other, as in Direct3D 9. Dynamic usage with the default or
    // system memory pool passes.
    return !((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED);
}

// This holds the null check on ppSurface for the surface calls, so it must run before anything is
// created for them. Shared handles are refused outright.
HRESULT CheckSurfaceArguments(UINT width, UINT height, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    if (!ppSurface || pSharedHandle || width == 0 || height == 0 || width > kMaxTextureExtent ||
        height > kMaxTextureExtent)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}
} // namespace

// Shared by 2D and volume textures. The levels argument works both ways: it brings in the caller's
// request and, on success, leaves with the real number of levels, never zero unless the chain
// itself is. On failure it is unchanged.
HRESULT DeviceImpl::ValidateTexture(UINT width, UINT height, UINT depth, UINT& levels, DWORD usage,
                                    D3DFORMAT format, D3DPOOL pool, bool volume)
{
    const UINT maxExtent = volume ? kMaxVolumeExtent : kMaxTextureExtent;
    if (width == 0 || height == 0 || depth == 0 || width > maxExtent || height > maxExtent ||
        depth > maxExtent)
        return D3DERR_INVALIDCALL;
    // UsageFitsPool lets depth-stencil usage through in the default pool, so it is refused
    // separately: depth surfaces come from CreateDepthStencilSurface instead.
    if (!IsPool(pool) || !UsageFitsPool(usage, pool) || (usage & D3DUSAGE_DEPTHSTENCIL))
        return D3DERR_INVALIDCALL;
    // The capabilities add up, so a render target texture needs a format that can be both sampled
    // and rendered to.
    UINT caps = volume ? kFormatVolume : kFormatTexture;
    if (usage & D3DUSAGE_RENDERTARGET)
        caps |= kFormatRenderTarget;
    // Volume textures cannot be render targets, whatever the format supports.
    if ((volume && (usage & D3DUSAGE_RENDERTARGET)) || !backend_->SupportsFormat(format, caps))
        return D3DERR_INVALIDCALL;
    const UINT chain = d3d9mip::FullChainLength(width, height, depth);
    if (usage & D3DUSAGE_AUTOGENMIPMAP)
    {
        // With generated mipmaps the caller may ask for 0 or 1 levels only. The storage still gets
        // the full chain, because the generated levels need room.
        if (levels > 1 || pool == D3DPOOL_SYSTEMMEM || pool == D3DPOOL_SCRATCH)
            return D3DERR_INVALIDCALL;
        levels = chain;
        return D3D_OK;
    }
    // Zero passes this test and then means the full chain. With a chain of 9, a request for 0
    // becomes 9, requests for 1 to 9 stay as they are, and 10 is refused.
    if (levels > chain)
        return D3DERR_INVALIDCALL;
    if (levels == 0)
        levels = chain;
    return D3D_OK;
}

HRESULT DeviceImpl::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                  D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle)
{
    if (!ppTexture || pSharedHandle)
        return D3DERR_INVALIDCALL;
    // A depth of 1 satisfies the depth checks for a flat texture. The descriptor must be built
    // after this call, since Levels may have been rewritten from 0 to the full chain.
    HRESULT hr = ValidateTexture(Width, Height, 1, Levels, Usage, Format, Pool, false);
    if (FAILED(hr))
        return hr;
    StorageDesc desc{StorageKind::Texture2D, Format, Width, Height, 1, Levels, Usage, Pool};
    std::unique_ptr<Storage> storage;
    hr = MakeStorage(desc, storage);
    if (FAILED(hr))
        return hr;
    *ppTexture = new TextureImpl(*this, std::move(storage));
    return D3D_OK;
}

HRESULT DeviceImpl::CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                        D3DFORMAT Format, D3DPOOL Pool,
                                        IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE* pSharedHandle)
{
    if (!ppVolumeTexture || pSharedHandle)
        return D3DERR_INVALIDCALL;
    HRESULT hr = ValidateTexture(Width, Height, Depth, Levels, Usage, Format, Pool, true);
    if (FAILED(hr))
        return hr;
    StorageDesc desc{StorageKind::Texture3D, Format, Width, Height, Depth, Levels, Usage, Pool};
    std::unique_ptr<Storage> storage;
    // Storage comes first and the object second, so a failed allocation leaves no half-built
    // texture to release.
    hr = MakeStorage(desc, storage);
    if (FAILED(hr))
        return hr;
    *ppVolumeTexture = new VolumeTextureImpl(*this, std::move(storage));
    return D3D_OK;
}

HRESULT DeviceImpl::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle)
{
    if (!ppVertexBuffer || pSharedHandle || Length == 0 || Length > kMaxBufferBytes)
        return D3DERR_INVALIDCALL;
    // Vertex buffers cannot be in the scratch pool or carry target usages. UsageFitsPool alone
    // would accept a target usage in the default pool, hence the last test.
    if (Pool == D3DPOOL_SCRATCH || !IsPool(Pool) || !UsageFitsPool(Usage, Pool) ||
        (Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
        return D3DERR_INVALIDCALL;
    *ppVertexBuffer = new VertexBufferImpl(*this, Length, Usage, FVF, Pool);
    return D3D_OK;
}

HRESULT DeviceImpl::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle)
{
    if (!ppIndexBuffer || pSharedHandle || Length == 0 || Length > kMaxBufferBytes)
        return D3DERR_INVALIDCALL;
    // The draw code treats anything that is not INDEX32 as 16-bit, so no other format may get into
    // an index buffer.
    if (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32)
        return D3DERR_INVALIDCALL;
    if (Pool == D3DPOOL_SCRATCH || !IsPool(Pool) || !UsageFitsPool(Usage, Pool) ||
        (Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
        return D3DERR_INVALIDCALL;
    *ppIndexBuffer = new IndexBufferImpl(*this, Length, Usage, Format, Pool);
    return D3D_OK;
}

HRESULT DeviceImpl::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                       D3DMULTISAMPLE_TYPE MultiSample, DWORD /*MultisampleQuality*/,
                                       BOOL /*Lockable*/, IDirect3DSurface9** ppSurface,
                                       HANDLE* pSharedHandle)
{
    // One level, depth 1, default pool: the remaining checks and the allocation are shared with
    // depth-stencil surfaces.
    const StorageDesc desc{StorageKind::RenderTargetSurface,
                           Format,
                           Width,
                           Height,
                           1,
                           1,
                           D3DUSAGE_RENDERTARGET,
                           D3DPOOL_DEFAULT};
    return CreateAttachmentSurface(desc, MultiSample, kFormatRenderTarget, ppSurface, pSharedHandle);
}

HRESULT DeviceImpl::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample, DWORD /*MultisampleQuality*/,
                                              BOOL /*Discard*/, IDirect3DSurface9** ppSurface,
                                              HANDLE* pSharedHandle)
{
    const StorageDesc desc{StorageKind::DepthStencilSurface,
                           Format,
                           Width,
                           Height,
                           1,
                           1,
                           D3DUSAGE_DEPTHSTENCIL,
                           D3DPOOL_DEFAULT};
    return CreateAttachmentSurface(desc, MultiSample, kFormatDepthStencil, ppSurface, pSharedHandle);
}

// Render targets and depth-stencil surfaces: checked the same way, stored in the default pool.
HRESULT DeviceImpl::CreateAttachmentSurface(const StorageDesc& desc, D3DMULTISAMPLE_TYPE multiSample,
                                            UINT formatCaps, IDirect3DSurface9** ppSurface,
                                            HANDLE* pSharedHandle)
{
    HRESULT hr = CheckSurfaceArguments(desc.width, desc.height, ppSurface, pSharedHandle);
    if (FAILED(hr))
        return hr;
    // Multisampling gives NOTAVAILABLE rather than INVALIDCALL, which tells the caller to try
    // again without it. Bad sizes or pointers are reported first, even when multisampling was also
    // requested.
    if (multiSample != D3DMULTISAMPLE_NONE)
        return D3DERR_NOTAVAILABLE;
    if (!backend_->SupportsFormat(desc.format, formatCaps))
        return D3DERR_INVALIDCALL;
    std::unique_ptr<Storage> storage;
    hr = MakeStorage(desc, storage);
    if (FAILED(hr))
        return hr;
    *ppSurface = (new SurfaceResource(*this, DeviceChild::Ownership::Program, std::move(storage)))->Surface();
    return D3D_OK;
}

HRESULT DeviceImpl::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    HRESULT hr = CheckSurfaceArguments(Width, Height, ppSurface, pSharedHandle);
    if (FAILED(hr))
        return hr;
    // Managed is a valid pool for textures but not for plain surfaces. The format only has to be
    // usable as a texture, since the surface has no target usage.
    if (!IsPool(Pool) || Pool == D3DPOOL_MANAGED || !backend_->SupportsFormat(Format, kFormatTexture))
        return D3DERR_INVALIDCALL;
    StorageDesc desc{StorageKind::PlainSurface, Format, Width, Height, 1, 1, 0, Pool};
    std::unique_ptr<Storage> storage;
    hr = MakeStorage(desc, storage);
    if (FAILED(hr))
        return hr;
    *ppSurface = (new SurfaceResource(*this, DeviceChild::Ownership::Program, std::move(storage)))->Surface();
    return D3D_OK;
}

HRESULT DeviceImpl::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                            IDirect3DVertexDeclaration9** ppDecl)
{
    if (!ppDecl)
        return D3DERR_INVALIDCALL;
    std::vector<D3DVERTEXELEMENT9> elements;
    std::vector<DeclAttribute> attributes;
    // Parsing yields two lists, the elements and the attributes derived from them; both move into
    // the new declaration, so they cannot drift apart.
    HRESULT hr = ParseDeclaration(pVertexElements, elements, attributes);
    if (FAILED(hr))
        return hr;
    *ppDecl = new VertexDeclarationImpl(*this, std::move(elements), std::move(attributes));
    return D3D_OK;
}

HRESULT DeviceImpl::CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery)
{
    if (Type != D3DQUERYTYPE_EVENT)
        return D3DERR_NOTAVAILABLE;
    // A null out pointer asks only whether the type is supported.
    if (!ppQuery)
        return D3D_OK;
    // This check follows the null test, so support can be asked about even where the backend
    // cannot be called.
    if (!backend_->CallableHere())
        return D3DERR_INVALIDCALL;
    std::unique_ptr<BackendObject> query;
    HRESULT hr = backend_->CreateEventQuery(query);
    if (FAILED(hr))
        return hr;
    *ppQuery = new QueryImpl(*this, Type, std::move(query));
    return D3D_OK;
}

} // namespace d3d9core
