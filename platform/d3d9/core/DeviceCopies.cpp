/*
 * Implements the device's copies between surfaces and textures and its solid fills. Each method
 * first turns the interface pointers into this device's own objects, then checks pools, formats
 * and rectangles, then asks whether the backend may be called on this thread, and lastly hands
 * over the work. Uploads run from system memory to default-pool storage and readback runs the
 * other way, both using the memory's row and slice pitches. StretchRect and ColorFill also do
 * nothing on a lost device, and record themselves in the backend's log where it has one.
 */
#include "platform/d3d9/core/DeviceImpl.h"
#include "platform/d3d9/core/DrawLog.h"
#include "platform/d3d9/core/SurfaceImpl.h"
#include "platform/d3d9/core/TextureImpl.h"

namespace d3d9core
{
namespace
{
// Right and bottom are exclusive, so 64 is a valid right edge at width 64. Empty and flipped
// rectangles fail. The sign tests come first, so that the casts to unsigned see positive values.
bool RectInside(const RECT& r, UINT width, UINT height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<ULONG>(r.right) <= width && static_cast<ULONG>(r.bottom) <= height;
}

RECT WholeRect(const SurfaceImpl& surface)
{
    return RECT{0, 0, static_cast<LONG>(surface.Width()), static_cast<LONG>(surface.Height())};
}

// Copies a whole level, or a region of it, from memory storage into any storage.
HRESULT CopyFromMemory(Backend& backend, Storage& source, UINT sourceLevel, const Region& sourceRegion,
                       Storage& destination, UINT destinationLevel, const Region& destinationRegion)
{
    const FormatInfo& format = source.Format();
    const UINT rowPitch = source.LevelRowPitch(sourceLevel);
    const UINT slicePitch = source.LevelSlicePitch(sourceLevel);
    // Offsets count in blocks. With 4 x 4 blocks of 16 bytes, left 8 and top 4 start one row pitch
    // down and 8 / 4 * 16 = 32 bytes in; with a block size of 1 they count pixels. Left and top
    // must lie on block edges, as the division drops any remainder.
    const BYTE* bytes = source.LevelMemory(sourceLevel) +
                        static_cast<size_t>(sourceRegion.front) * slicePitch +
                        static_cast<size_t>(sourceRegion.top / format.blockSize) * rowPitch +
                        sourceRegion.left / format.blockSize * format.blockBytes;
    return backend.WriteRegion(destination, destinationLevel, destinationRegion, bytes, rowPitch, slicePitch);
}

bool SameShape(const Storage& a, UINT levelA, const Storage& b, UINT levelB)
{
    return a.LevelWidth(levelA) == b.LevelWidth(levelB) && a.LevelHeight(levelA) == b.LevelHeight(levelB) &&
           a.LevelDepth(levelA) == b.LevelDepth(levelB);
}
} // namespace

HRESULT DeviceImpl::UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                  IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint)
{
    SurfaceImpl* source = SurfaceOf(pSourceSurface, *this);
    SurfaceImpl* destination = SurfaceOf(pDestinationSurface, *this);
    // WriteRegion is not told the source's format, so the two formats must be equal.
    if (!source || !destination || source->Pool() != D3DPOOL_SYSTEMMEM ||
        destination->Pool() != D3DPOOL_DEFAULT || source->Format() != destination->Format() ||
        source->IsDepthStencil() || destination->IsDepthStencil())
        return D3DERR_INVALIDCALL;
    Region sourceRegion;
    if (!RegionFromRect(source->GetStorage(), source->Level(), pSourceRect, sourceRegion) ||
        !RegionFitsLevel(source->GetStorage(), source->Level(), sourceRegion))
        return D3DERR_INVALIDCALL;
    const LONG x = pDestPoint ? pDestPoint->x : 0;
    const LONG y = pDestPoint ? pDestPoint->y : 0;
    // Tested before the casts below, which would turn -1 into a huge left edge.
    if (x < 0 || y < 0)
        return D3DERR_INVALIDCALL;
    // The size carries over, as nothing is scaled: source (8, 8) to (24, 24) with point (32, 0)
    // lands on (32, 0) to (48, 16). Front and back stay those of the source region.
    Region destinationRegion = sourceRegion;
    destinationRegion.left = static_cast<UINT>(x);
    destinationRegion.top = static_cast<UINT>(y);
    destinationRegion.right = destinationRegion.left + (sourceRegion.right - sourceRegion.left);
    destinationRegion.bottom = destinationRegion.top + (sourceRegion.bottom - sourceRegion.top);
    if (!RegionFitsLevel(destination->GetStorage(), destination->Level(), destinationRegion))
        return D3DERR_INVALIDCALL;
    if (!backend_->CallableHere())
        return D3DERR_INVALIDCALL;
    return CopyFromMemory(*backend_, source->GetStorage(), source->Level(), sourceRegion,
                          destination->GetStorage(), destination->Level(), destinationRegion);
}

HRESULT DeviceImpl::UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                                  IDirect3DBaseTexture9* pDestinationTexture)
{
    TextureResource* sourceTexture = TextureOf(pSourceTexture, *this);
    TextureResource* destinationTexture = TextureOf(pDestinationTexture, *this);
    if (!sourceTexture || !destinationTexture || pSourceTexture->GetType() != pDestinationTexture->GetType())
        return D3DERR_INVALIDCALL;
    Storage& source = sourceTexture->GetStorage();
    Storage& destination = destinationTexture->GetStorage();
    if (source.Desc().pool != D3DPOOL_SYSTEMMEM || destination.Desc().pool != D3DPOOL_DEFAULT ||
        source.Desc().format != destination.Desc().format)
        return D3DERR_INVALIDCALL;
    // The source may have more levels than the destination: copying starts at the one of equal size.
    UINT first = 0;
    // A 256 x 256 source with 9 levels and a 64 x 64 destination with 7 give first = 2, leaving 9
    // - 2 = 7 levels to copy. With no equal level the loop ends at the level count.
    while (first < source.Desc().levels && !SameShape(source, first, destination, 0))
        ++first;
    const bool generate = (destination.Desc().usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
    // With automatic mipmaps just level 0 is copied; the smaller levels are generated after the
    // loop.
    const UINT levels = generate ? 1 : destination.Desc().levels;
    // The first test keeps the subtraction in the second from reaching zero when no level matched.
    if (first >= source.Desc().levels || levels > source.Desc().levels - first)
        return D3DERR_INVALIDCALL;
    if (!backend_->CallableHere())
        return D3DERR_INVALIDCALL;
    for (UINT level = 0; level < levels; ++level)
    {
        HRESULT hr = CopyFromMemory(*backend_, source, first + level, source.WholeLevel(first + level),
                                    destination, level, destination.WholeLevel(level));
        // Levels copied before a failure stay in the destination.
        if (FAILED(hr))
            return hr;
    }
    if (generate)
        backend_->GenerateMipmaps(destination);
    return D3D_OK;
}

HRESULT DeviceImpl::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface)
{
    SurfaceImpl* target = SurfaceOf(pRenderTarget, *this);
    SurfaceImpl* destination = SurfaceOf(pDestSurface, *this);
    // The readback takes a single region and no scaling or conversion, so sizes and formats must
    // match exactly.
    if (!target || !destination || !target->IsRenderTarget() || target->Pool() != D3DPOOL_DEFAULT ||
        destination->Pool() != D3DPOOL_SYSTEMMEM || target->Format() != destination->Format() ||
        target->Width() != destination->Width() || target->Height() != destination->Height())
        return D3DERR_INVALIDCALL;
    if (!backend_->CallableHere())
        return D3DERR_INVALIDCALL;
    Storage& memory = destination->GetStorage();
    const UINT level = destination->Level();
    // The bytes go straight into the destination's memory, laid out by its own pitches.
    return backend_->ReadRegion(target->GetStorage(), target->Level(),
                                target->GetStorage().WholeLevel(target->Level()), memory.LevelMemory(level),
                                memory.LevelRowPitch(level), memory.LevelSlicePitch(level));
}

HRESULT DeviceImpl::StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                                D3DTEXTUREFILTERTYPE Filter)
{
    SurfaceImpl* source = SurfaceOf(pSourceSurface, *this);
    SurfaceImpl* destination = SurfaceOf(pDestSurface, *this);
    if (!source || !destination || source == destination || source->Pool() != D3DPOOL_DEFAULT ||
        !destination->IsRenderTarget() || source->IsDepthStencil() ||
        (source->GetStorage().Format().caps & kFormatCompressed))
        return D3DERR_INVALIDCALL;
    if (Filter != D3DTEXF_NONE && Filter != D3DTEXF_POINT && Filter != D3DTEXF_LINEAR)
        return D3DERR_INVALIDCALL;
    const RECT sourceRect = pSourceRect ? *pSourceRect : WholeRect(*source);
    const RECT destinationRect = pDestRect ? *pDestRect : WholeRect(*destination);
    if (!RectInside(sourceRect, source->Width(), source->Height()) ||
        !RectInside(destinationRect, destination->Width(), destination->Height()))
        return D3DERR_INVALIDCALL;
    // The lost test comes after validation, so bad arguments still fail, but before the thread
    // check, so a call from another thread succeeds here without copying.
    if (IsLost())
        return D3D_OK;
    if (!backend_->CallableHere())
        return D3DERR_INVALIDCALL;
    // Logged before the blit, so the record stands even if the blit fails.
    if (DrawLog* log = backend_->Log())
    {
        D3D9DrawRecord record;
        record.Kind = D3D9LogKind::StretchRect;
        record.Source = source;
        record.RenderTarget = destination;
        record.SourceRect = sourceRect;
        record.DestRect = destinationRect;
        record.Filter = Filter;
        log->Add(std::move(record));
    }
    return backend_->Blit(source->GetStorage(), source->Level(), sourceRect, destination->GetStorage(),
                          destination->Level(), destinationRect, Filter);
}

HRESULT DeviceImpl::ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color)
{
    SurfaceImpl* surface = SurfaceOf(pSurface, *this);
    // A texture level must be a render target to be filled; a surface that is not a texture level
    // needs no such usage.
    if (!surface || surface->Pool() != D3DPOOL_DEFAULT || surface->IsDepthStencil() ||
        (surface->IsTextureLevel() && !surface->IsRenderTarget()) ||
        (surface->GetStorage().Format().caps & kFormatCompressed))
        return D3DERR_INVALIDCALL;
    const RECT rect = pRect ? *pRect : WholeRect(*surface);
    if (!RectInside(rect, surface->Width(), surface->Height()))
        return D3DERR_INVALIDCALL;
    if (IsLost())
        return D3D_OK;
    if (!backend_->CallableHere())
        return D3DERR_INVALIDCALL;
    const std::vector<RECT> rects{rect};
    if (DrawLog* log = backend_->Log())
    {
        D3D9DrawRecord record;
        record.Kind = D3D9LogKind::ColorFill;
        record.RenderTarget = surface;
        record.ClearFlags = D3DCLEAR_TARGET;
        record.Color = color;
        record.Rects = rects;
        log->Add(std::move(record));
    }
    // The surface is bound just for this clear, leaving the device's own targets alone. No depth
    // storage is given, and with D3DCLEAR_TARGET alone the depth and stencil arguments have no
    // effect.
    TargetBinding target{&surface->GetStorage(), surface->Level(), nullptr};
    return backend_->Clear(target, rects, D3DCLEAR_TARGET, color, 0.0f, 0);
}

} // namespace d3d9core
