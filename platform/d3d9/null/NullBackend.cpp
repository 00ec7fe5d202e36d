/*
 * Carries out the device's image work on plain memory. ReadRegion and WriteRegion turn a pixel
 * region into rows of blocks through BytesOf and copy them slice by slice, while Clear hands its
 * rectangles to ClearColour and ClearDepth. Buffers, programs and queries are empty objects that
 * only have to exist, and presents and draws succeed without touching an image. The methods share
 * no state of their own; what they change lives in the Storage objects passed in.
 */
#include "platform/d3d9/null/NullBackend.h"

#include "platform/d3d9/D3D9Enums.h"
#include "platform/d3d9/D3D9Results.h"
#include "platform/d3d9/core/BackendFactory.h"
#include "platform/d3d9/core/ImageOps.h"

#include <algorithm>

namespace d3d9core
{
namespace
{
// Gives callers a non-null object to own; no method here looks inside it.
class NullObject final : public BackendObject
{
};

// Rows of blocks (or pixels) a region covers, and the bytes of one such row.
struct RegionBytes
{
    UINT firstRow, rows, firstColumnBytes, rowBytes;
};

// Rounds the start down and the end up to whole blocks. With 4x4 blocks of 8 bytes, left 4, right
// 10, top 0 and bottom 6 give firstRow 0, rows 2, firstColumnBytes 8 and rowBytes 16. With a block
// size of 1 the results are plain pixel rows and columns.
RegionBytes BytesOf(const Storage& storage, const Region& region)
{
    const FormatInfo& f = storage.Format();
    const UINT firstRow = region.top / f.blockSize;
    const UINT lastRow = (region.bottom + f.blockSize - 1) / f.blockSize;
    const UINT firstColumn = region.left / f.blockSize;
    const UINT lastColumn = (region.right + f.blockSize - 1) / f.blockSize;
    return {firstRow, lastRow - firstRow, firstColumn * f.blockBytes,
            (lastColumn - firstColumn) * f.blockBytes};
}

// A8R8G8B8 and X8R8G8B8 differ only in whether the top byte means alpha, so their pixels can be
// copied byte for byte.
bool SameLayout(D3DFORMAT a, D3DFORMAT b)
{
    const auto argb = [](D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; };
    return a == b || (argb(a) && argb(b));
}

// Fills the rectangles of one colour image, clipped to its own size (further targets may be smaller).
bool ClearColour(Storage& image, UINT level, const std::vector<RECT>& rects, D3DCOLOR colour)
{
    // Sixteen bytes hold the widest colour pixel, four 32-bit floats. The colour is packed once
    // and reused for each rectangle.
    BYTE pixel[16];
    UINT bytes = 0;
    if (!PackColour(image.Desc().format, colour, pixel, bytes))
        return false;
    for (const RECT& rect : rects)
    {
        // A failure part way leaves the earlier rectangles filled.
        if (!image.FillClear(level, rect, pixel, bytes))
            return false;
    }
    return true;
}

// Clears level 0 only, pixel by pixel, and passes the flags on so that PackDepthStencil knows
// which of the two values to write. Rectangles are clipped on the right and bottom: one reaching
// to 800 on an image 640 wide stops at 640. Left and top are used as they come and must not be
// negative.
void ClearDepth(Storage& depth, const std::vector<RECT>& rects, DWORD flags, float z, DWORD stencil)
{
    BYTE* memory = depth.LevelMemory(0);
    const UINT pitch = depth.LevelRowPitch(0);
    const UINT bytes = depth.Format().blockBytes;
    const RECT bounds{0, 0, static_cast<LONG>(depth.LevelWidth(0)), static_cast<LONG>(depth.LevelHeight(0))};
    for (const RECT& rect : rects)
    {
        const LONG right = std::min(rect.right, bounds.right);
        const LONG bottom = std::min(rect.bottom, bounds.bottom);
        // The casts to size_t below widen the offsets before they are multiplied, so a large image
        // does not overflow 32 bits. An empty rectangle, or one beyond the image, writes nothing.
        for (LONG y = rect.top; y < bottom; ++y)
        {
            for (LONG x = rect.left; x < right; ++x)
                PackDepthStencil(depth.Desc().format, flags, z, stencil,
                                 memory + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytes);
        }
    }
}
} // namespace

bool NullBackend::SupportsFormat(D3DFORMAT format, UINT caps) const
{
    const FormatInfo* info = FindFormat(format);
    // Each requested bit must be present, not just one of them; caps of 0 accepts any format
    // FindFormat knows.
    return info && (info->caps & caps) == caps;
}

HRESULT NullBackend::ConfigurePresentation(D3DPRESENT_PARAMETERS& parameters)
{
    // Without a window, a windowed back buffer of unspecified size gets the smallest usual size.
    if (parameters.BackBufferWidth == 0)
        parameters.BackBufferWidth = 640;
    // Width and height are filled in separately, so 800x0 becomes 800x480.
    if (parameters.BackBufferHeight == 0)
        parameters.BackBufferHeight = 480;
    return D3D_OK;
}

HRESULT NullBackend::Present(Storage& /*backBuffer*/)
{
    return D3D_OK;
}

HRESULT NullBackend::CreateStorage(const StorageDesc& desc, std::unique_ptr<Storage>& storage)
{
    storage = std::make_unique<MemoryStorage>(desc);
    return D3D_OK;
}

// The region is given in the level's pixels, but the destination starts at the region's own
// corner: with front 2, slice 2 is written at offset 0 and slice 3 at slicePitch.
HRESULT NullBackend::ReadRegion(Storage& storage, UINT level, const Region& region, BYTE* destination,
                                UINT rowPitch, UINT slicePitch)
{
    const RegionBytes r = BytesOf(storage, region);
    const BYTE* memory = storage.LevelMemory(level);
    const UINT sourcePitch = storage.LevelRowPitch(level);
    const UINT sourceSlice = storage.LevelSlicePitch(level);
    for (UINT z = region.front; z < region.back; ++z)
        CopyRows(memory + static_cast<size_t>(z) * sourceSlice +
                     static_cast<size_t>(r.firstRow) * sourcePitch + r.firstColumnBytes,
                 sourcePitch, destination + static_cast<size_t>(z - region.front) * slicePitch, rowPitch,
                 r.rowBytes, r.rows);
    return D3D_OK;
}

// The mirror of ReadRegion: here the source starts at the region's corner, and the offsets of
// slice, row and column apply to the image. A region that cuts through a block overwrites the
// whole block.
HRESULT NullBackend::WriteRegion(Storage& storage, UINT level, const Region& region, const BYTE* source,
                                 UINT rowPitch, UINT slicePitch)
{
    const RegionBytes r = BytesOf(storage, region);
    BYTE* memory = storage.LevelMemory(level);
    const UINT destinationPitch = storage.LevelRowPitch(level);
    const UINT destinationSlice = storage.LevelSlicePitch(level);
    for (UINT z = region.front; z < region.back; ++z)
        CopyRows(source + static_cast<size_t>(z - region.front) * slicePitch, rowPitch,
                 memory + static_cast<size_t>(z) * destinationSlice +
                     static_cast<size_t>(r.firstRow) * destinationPitch + r.firstColumnBytes,
                 destinationPitch, r.rowBytes, r.rows);
    return D3D_OK;
}

void NullBackend::GenerateMipmaps(Storage& /*storage*/)
{
    // The null device draws nothing, so nothing samples the smaller levels.
}

HRESULT NullBackend::Clear(const TargetBinding& target, const std::vector<RECT>& rects, DWORD flags,
                           D3DCOLOR colour, float z, DWORD stencil)
{
    if (flags & D3DCLEAR_TARGET)
    {
        // A colour clear needs a main target, as it is used without a null check; the further
        // targets may be null. If packing or filling fails, the call returns before depth and
        // stencil are touched.
        if (!ClearColour(*target.colour, target.colourLevel, rects, colour))
            return D3DERR_INVALIDCALL;
        for (std::size_t i = 0; i < target.extraColour.size(); ++i)
        {
            if (target.extraColour[i] &&
                !ClearColour(*target.extraColour[i], target.extraLevel[i], rects, colour))
                return D3DERR_INVALIDCALL;
        }
    }
    // Depth or stencil flags without a depth surface are ignored and the call still succeeds.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && target.depth)
        ClearDepth(*target.depth, rects, flags, z, stencil);
    return D3D_OK;
}

HRESULT NullBackend::Blit(Storage& source, UINT sourceLevel, const RECT& sourceRect, Storage& destination,
                          UINT destinationLevel, const RECT& destinationRect, D3DTEXTUREFILTERTYPE /*filter*/)
{
    // Without pixel conversion the null device copies only between formats of one layout.
    if (!SameLayout(source.Desc().format, destination.Desc().format))
        return D3DERR_INVALIDCALL;
    // One pixel size, the source's, serves both images, which is why the layouts have to match
    // first. The filter has no effect on the result.
    StretchPixels(source.LevelMemory(sourceLevel), source.LevelRowPitch(sourceLevel), sourceRect,
                  destination.LevelMemory(destinationLevel), destination.LevelRowPitch(destinationLevel),
                  destinationRect, source.Format().blockBytes);
    return D3D_OK;
}

HRESULT NullBackend::CreateBuffer(UINT /*size*/, bool /*indices*/, std::unique_ptr<BackendObject>& buffer)
{
    buffer = std::make_unique<NullObject>();
    return D3D_OK;
}

// The data is dropped, since Draw never reads a buffer.
void NullBackend::UpdateBuffer(BackendObject* /*buffer*/, UINT /*offset*/, UINT /*size*/,
                               const BYTE* /*data*/, bool /*discard*/)
{
}

HRESULT NullBackend::CreateProgram(const std::string& /*vertexSource*/, const std::string& /*fragmentSource*/,
                                   const std::vector<UniformInfo>& /*uniforms*/,
                                   std::unique_ptr<BackendObject>& program, std::string& infoLog)
{
    // The sources are not compiled, so creation succeeds whatever they contain. Clearing the log
    // keeps text from an earlier attempt from being taken for this one's.
    program = std::make_unique<NullObject>();
    infoLog.clear();
    return D3D_OK;
}

HRESULT NullBackend::CreateEventQuery(std::unique_ptr<BackendObject>& query)
{
    query = std::make_unique<NullObject>();
    return D3D_OK;
}

void NullBackend::IssueEventQuery(BackendObject* /*query*/) {}

// No work is ever pending, so a caller that polls until the query is done stops at its first try.
bool NullBackend::EventQueryDone(BackendObject* /*query*/, bool /*flush*/)
{
    return true;
}

HRESULT NullBackend::Draw(const DrawCall& /*call*/, DeviceState& /*state*/)
{
    return D3D_OK;
}

std::unique_ptr<Backend> CreateNullBackend()
{
    return std::make_unique<NullBackend>();
}

} // namespace d3d9core
