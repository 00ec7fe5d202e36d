/*
 * Works out the shape a texture should have and brings a decoded image to it. ResolveShape merges
 * the request with the file's properties, and its result drives ShapeImage, which trims the
 * levels, resizes, builds missing mip levels and converts the format, in that order. Images are
 * moved from step to step where possible, so the source is spent afterwards. CopyLevel then puts a
 * finished level into memory that may have other pitches.
 */
#include "platform/d3dx9/Texture/TexturePlan.h"

#include "platform/d3d9/MipLevels.h"
#include "platform/d3dx9/Texture/D3DXTexture.h"
#include "platform/d3dx9/Texture/ImageResample.h"
#include "platform/d3dx9/TextureCodec/MipChain.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"
#include "platform/d3dx9/TextureCodec/TextureFormatLayout.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace d3dxtexture
{
namespace
{
bool TakesTheFiles(UINT value)
{
    return value == 0 || value == D3DX_DEFAULT || value == D3DX_DEFAULT_NONPOW2 || value == D3DX_FROM_FILE;
}

UINT ResolveExtent(UINT requested, UINT fromFile)
{
    return TakesTheFiles(requested) ? fromFile : requested;
}

// The full chain is the upper limit in each case: a 4x4 texture has at most 3 levels (4, 2, 1), so
// a request for 10 gives 3 and one for 2 gives 2. The file's count is capped too, as a request may
// shrink the size below the file's.
UINT ResolveLevels(UINT requested, UINT fromFile, UINT fullChain)
{
    if (requested == D3DX_FROM_FILE)
        return std::min(fromFile, fullChain);
    if (requested == 0 || requested == D3DX_DEFAULT)
        return fullChain;
    return std::min(requested, fullChain);
}

// Face 0 with only its first `levels` levels, moved out of the file, since a decoded image may hold many
// megabytes.
d3dxtex::TextureImage FirstLevels(d3dxtex::TextureImage&& file, UINT levels)
{
    d3dxtex::TextureImage kept;
    kept.format = file.format;
    // A single cube face is a plain 2D image, so it is relabelled.
    kept.resourceType = file.resourceType == D3DRTYPE_CUBETEXTURE ? D3DRTYPE_TEXTURE : file.resourceType;
    kept.width = file.width;
    kept.height = file.height;
    kept.depth = file.depth;
    kept.faceCount = 1;
    kept.mipLevels = std::min(levels, file.mipLevels);
    // Moving the elements hands over their buffers. The count was capped at file.mipLevels, so the
    // range stays within the first face's levels.
    kept.levels.assign(std::make_move_iterator(file.levels.begin()),
                       std::make_move_iterator(file.levels.begin() + kept.mipLevels));
    return kept;
}

// An image of the shape's size already is handed on as it is.
HRESULT Resize(d3dxtex::TextureImage&& image, const d3dxtex::TextureShape& shape,
               d3dxtex::TextureImage& resized)
{
    if (image.width == shape.width && image.height == shape.height && image.depth == shape.depth)
    {
        resized = std::move(image);
        return D3D_OK;
    }
    return ResampleTopLevel(image, shape.width, shape.height, shape.depth, resized) ? D3D_OK
                                                                                    : D3DERR_NOTAVAILABLE;
}
} // namespace

d3dxtex::TextureShape ResolveShape(const TextureRequest& request, const d3dxtex::TextureImage& file)
{
    d3dxtex::TextureShape shape;
    shape.resourceType =
        file.resourceType == D3DRTYPE_VOLUMETEXTURE ? D3DRTYPE_VOLUMETEXTURE : D3DRTYPE_TEXTURE;
    shape.width = ResolveExtent(request.width, file.width);
    shape.height = ResolveExtent(request.height, file.height);
    shape.depth = shape.resourceType == D3DRTYPE_VOLUMETEXTURE ? ResolveExtent(request.depth, file.depth) : 1;
    shape.format = (request.format == D3DFMT_UNKNOWN || request.format == D3DFMT_FROM_FILE) ? file.format
                                                                                            : request.format;
    const UINT fullChain = d3d9mip::FullChainLength(shape.width, shape.height, shape.depth);
    shape.mipLevels = ResolveLevels(request.mipLevels, file.mipLevels, fullChain);
    return shape;
}

HRESULT ShapeImage(d3dxtex::TextureImage&& file, const d3dxtex::TextureShape& shape,
                   d3dxtex::TextureImage& shaped)
{
    d3dxtex::TextureImage image;
    // A resampled image comes back with its top level only, in A8R8G8B8. The two checks below then
    // rebuild the lower levels and restore the wanted format, while an image of the right size
    // skips whichever it does not need.
    const HRESULT resized = Resize(FirstLevels(std::move(file), shape.mipLevels), shape, image);
    if (FAILED(resized))
        return resized;
    if (image.mipLevels < shape.mipLevels)
    {
        d3dxtex::TextureImage withMips;
        if (!d3dxtex::GenerateMipLevels(std::move(image), shape.mipLevels, withMips).Ok())
            return D3DERR_NOTAVAILABLE;
        image = std::move(withMips);
    }
    // Conversion comes last so that the built levels are converted along with the rest.
    if (image.format != shape.format)
    {
        d3dxtex::TextureImage converted;
        if (!d3dxtex::ConvertTextureImage(image, shape.format, converted).Ok())
            return D3DERR_NOTAVAILABLE;
        image = std::move(converted);
    }
    shaped = std::move(image);
    return D3D_OK;
}

void CopyLevel(const d3dxtex::TextureLevel& level, std::uint8_t* destination, UINT destinationRowPitch,
               UINT destinationSlicePitch)
{
    if (level.rowPitch == 0)
        return;
    const UINT rows = level.slicePitch / level.rowPitch;
    // The smaller pitch bounds the copy, so a row never runs into the next one at the destination:
    // with 12-byte rows and a destination pitch of 16, 12 bytes are copied and 4 are left as they
    // were.
    const UINT rowBytes = std::min(level.rowPitch, destinationRowPitch);
    for (UINT slice = 0; slice < level.depth; ++slice)
    {
        for (UINT row = 0; row < rows; ++row)
        {
            const std::uint8_t* from = level.bytes.data() +
                                       static_cast<std::size_t>(slice) * level.slicePitch +
                                       static_cast<std::size_t>(row) * level.rowPitch;
            std::uint8_t* to = destination + static_cast<std::size_t>(slice) * destinationSlicePitch +
                               static_cast<std::size_t>(row) * destinationRowPitch;
            std::memcpy(to, from, rowBytes);
        }
    }
}

} // namespace d3dxtexture
