/*
 * Builds a DDS file in memory from a texture image, or only its first 128 bytes from a shape.
 * WriteDds validates the image, has WriteDdsHeader produce the magic and header, then appends the
 * level bytes in the order the image holds them. Both functions work in a local buffer and move it
 * to the caller at the end.
 */
#include "platform/d3dx9/TextureCodec/DdsWriter.h"

#include "platform/d3dx9/TextureCodec/DdsFormatMap.h"
#include "platform/d3dx9/TextureCodec/DdsHeader.h"
#include "platform/d3dx9/TextureCodec/TextureFormatLayout.h"

#include <algorithm>
#include <string>
#include <utility>

namespace d3dxtex
{

namespace
{

DdsHeader HeaderFor(const TextureShape& shape, UINT mipLevels, const LevelSize& top,
                    const DdsPixelFormat& pixelFormat)
{
    const bool compressed = IsBlockCompressed(shape.format);
    const bool volume = shape.resourceType == D3DRTYPE_VOLUMETEXTURE;
    const bool cube = shape.resourceType == D3DRTYPE_CUBETEXTURE;

    DdsHeader header;
    header.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT |
                   (compressed ? DDSD_LINEARSIZE : DDSD_PITCH) | (volume ? DDSD_DEPTH : 0);
    header.height = shape.height;
    header.width = shape.width;
    // Block-compressed formats state the bytes of a whole slice, others the bytes of one row, in
    // step with the flag chosen above. CheckStatedPitch in the reader accepts both.
    header.pitchOrLinearSize = static_cast<std::uint32_t>(compressed ? top.slicePitch : top.rowPitch);
    header.depth = volume ? shape.depth : 0;
    header.mipMapCount = mipLevels;
    header.pixelFormat = pixelFormat;
    // A single-level 2D texture gets 0x1000, a single-level cube map 0x1008, and mip levels add
    // 0x400000 together with the complex bit.
    header.caps = DDSCAPS_TEXTURE | (mipLevels > 1 ? DDSCAPS_COMPLEX | DDSCAPS_MIPMAP : 0) |
                  (cube || volume ? DDSCAPS_COMPLEX : 0);
    header.caps2 = cube ? DDSCAPS2_CUBEMAP | DDSCAPS2_CUBEMAP_ALLFACES : (volume ? DDSCAPS2_VOLUME : 0);
    return header;
}

} // namespace

CodecStatus WriteDdsHeader(const TextureShape& shape, std::vector<std::uint8_t>& header)
{
    // Must come before the layout lookup below, which is dereferenced without a test.
    CodecStatus status = CheckTextureShape(shape);
    if (!status.Ok())
    {
        return status;
    }
    DdsPixelFormat pixelFormat;
    if (!DdsPixelFormatFor(shape.format, pixelFormat))
    {
        return CodecStatus::Failure(CodecError::UnsupportedFormat, "DDS: pixel format " +
                                                                       std::to_string(shape.format) +
                                                                       " cannot be written");
    }
    const LevelSize top =
        ComputeLevelSize(*FindFormatLayout(shape.format), shape.width, shape.height, shape.depth);
    // The header has to state the real number of levels, since a stored 0 would be read back as 1.
    const UINT mipLevels = ResolvedMipLevels(shape);
    std::vector<std::uint8_t> written(kDdsDataOffset);
    for (int i = 0; i < 4; ++i)
    {
        // Writes the magic lowest byte first, giving 'D', 'D', 'S', ' ' on any host.
        written[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(kDdsMagic >> (8 * i));
    }
    SerializeDdsHeader(HeaderFor(shape, mipLevels, top, pixelFormat), written.data() + 4);
    header = std::move(written);
    return status;
}

CodecStatus WriteDds(const TextureImage& image, std::vector<std::uint8_t>& file)
{
    CodecStatus status = ValidateTextureImage(image);
    if (!status.Ok())
    {
        return status;
    }
    std::vector<std::uint8_t> written;
    status = WriteDdsHeader(
        {image.format, image.resourceType, image.width, image.height, image.depth, image.mipLevels}, written);
    if (!status.Ok())
    {
        return status;
    }
    // Adding up the sizes first lets one reservation hold the whole file, so the inserts below do
    // not reallocate.
    std::size_t total = written.size();
    for (const TextureLevel& level : image.levels)
    {
        total += level.bytes.size();
    }
    written.reserve(total);
    for (const TextureLevel& level : image.levels)
    {
        written.insert(written.end(), level.bytes.begin(), level.bytes.end());
    }
    file = std::move(written);
    return status;
}

} // namespace d3dxtex
