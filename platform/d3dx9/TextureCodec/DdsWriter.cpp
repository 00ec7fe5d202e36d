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

DdsHeader HeaderFor(const TextureImage& image, const DdsPixelFormat& pixelFormat)
{
    const bool compressed = IsBlockCompressed(image.format);
    const bool volume = image.resourceType == D3DRTYPE_VOLUMETEXTURE;
    const bool cube = image.resourceType == D3DRTYPE_CUBETEXTURE;
    const TextureLevel& top = image.Level(0, 0);

    DdsHeader header;
    header.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT |
                   (compressed ? DDSD_LINEARSIZE : DDSD_PITCH) | (volume ? DDSD_DEPTH : 0);
    header.height = image.height;
    header.width = image.width;
    header.pitchOrLinearSize = compressed ? top.slicePitch : top.rowPitch;
    header.depth = volume ? image.depth : 0;
    header.mipMapCount = image.mipLevels;
    header.pixelFormat = pixelFormat;
    header.caps = DDSCAPS_TEXTURE | (image.mipLevels > 1 ? DDSCAPS_COMPLEX | DDSCAPS_MIPMAP : 0) |
                  (cube || volume ? DDSCAPS_COMPLEX : 0);
    header.caps2 = cube ? DDSCAPS2_CUBEMAP | DDSCAPS2_CUBEMAP_ALLFACES : (volume ? DDSCAPS2_VOLUME : 0);
    return header;
}

} // namespace

CodecStatus WriteDds(const TextureImage& image, std::vector<std::uint8_t>& file)
{
    CodecStatus status = ValidateTextureImage(image);
    if (!status.Ok())
    {
        return status;
    }
    DdsPixelFormat pixelFormat;
    if (!DdsPixelFormatFor(image.format, pixelFormat))
    {
        return CodecStatus::Failure(CodecError::UnsupportedFormat, "DDS: pixel format " +
                                                                       std::to_string(image.format) +
                                                                       " cannot be written");
    }
    std::size_t total = kDdsDataOffset;
    for (const TextureLevel& level : image.levels)
    {
        total += level.bytes.size();
    }
    std::vector<std::uint8_t> written(total);
    for (int i = 0; i < 4; ++i)
    {
        written[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(kDdsMagic >> (8 * i));
    }
    SerializeDdsHeader(HeaderFor(image, pixelFormat), written.data() + 4);
    std::uint8_t* next = written.data() + kDdsDataOffset;
    for (const TextureLevel& level : image.levels)
    {
        next = std::copy(level.bytes.begin(), level.bytes.end(), next);
    }
    file = std::move(written);
    return status;
}

} // namespace d3dxtex
