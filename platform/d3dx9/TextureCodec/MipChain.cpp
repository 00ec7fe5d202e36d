#include "platform/d3dx9/TextureCodec/MipChain.h"

#include "platform/d3dx9/TextureCodec/PixelConversion.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace d3dxtex
{

namespace
{

struct Extent
{
    UINT width, height, depth;
};

std::uint32_t AverageTexels(const std::uint32_t* texels[], int count)
{
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        std::uint32_t sum = 0;
        for (int i = 0; i < count; ++i)
        {
            sum += (*texels[i] >> shift) & 0xFFu;
        }
        result |= ((sum + static_cast<std::uint32_t>(count) / 2) / static_cast<std::uint32_t>(count))
                  << shift;
    }
    return result;
}

// Halves each side that is above 1; odd sides drop their last texel's partner, as a box filter does.
std::vector<std::uint32_t> Downsample(const std::vector<std::uint32_t>& source, Extent from, Extent to)
{
    std::vector<std::uint32_t> result(std::size_t{to.width} * to.height * to.depth);
    const auto at = [&](UINT x, UINT y, UINT z)
    { return &source[(std::size_t{z} * from.height + y) * from.width + x]; };
    std::size_t next = 0;
    for (UINT z = 0; z < to.depth; ++z)
    {
        for (UINT y = 0; y < to.height; ++y)
        {
            for (UINT x = 0; x < to.width; ++x)
            {
                const std::uint32_t* taps[8];
                int count = 0;
                for (UINT dz = 0; dz < (from.depth > 1 ? 2u : 1u); ++dz)
                {
                    for (UINT dy = 0; dy < (from.height > 1 ? 2u : 1u); ++dy)
                    {
                        for (UINT dx = 0; dx < (from.width > 1 ? 2u : 1u); ++dx)
                        {
                            taps[count++] = at(std::min(2 * x + dx, from.width - 1),
                                               std::min(2 * y + dy, from.height - 1),
                                               std::min(2 * z + dz, from.depth - 1));
                        }
                    }
                }
                result[next++] = AverageTexels(taps, count);
            }
        }
    }
    return result;
}

Extent ExtentOf(const TextureLevel& level)
{
    return {level.width, level.height, level.depth};
}

CodecStatus FillFace(const TextureImage& source, UINT face, TextureImage& result)
{
    result.Level(face, 0).bytes = source.Level(face, 0).bytes;
    std::vector<std::uint32_t> texels;
    CodecStatus status = LevelToArgb(source.format, source.Level(face, 0), texels);
    for (UINT mip = 1; status.Ok() && mip < result.mipLevels; ++mip)
    {
        texels = Downsample(texels, ExtentOf(result.Level(face, mip - 1)), ExtentOf(result.Level(face, mip)));
        status = LevelFromArgb(result.format, texels, result.Level(face, mip));
    }
    return status;
}

} // namespace

CodecStatus GenerateMipLevels(const TextureImage& source, UINT mipLevels, TextureImage& result)
{
    CodecStatus status = ValidateTextureImage(source);
    if (!status.Ok())
    {
        return status;
    }
    if (!CanConvertThroughArgb(source.format))
    {
        return CodecStatus::Failure(CodecError::UnsupportedFormat,
                                    "mip levels cannot be built in this format");
    }
    TextureImage built;
    status = CreateTextureImage(
        {source.format, source.resourceType, source.width, source.height, source.depth, mipLevels}, built);
    for (UINT face = 0; status.Ok() && face < built.faceCount; ++face)
    {
        status = FillFace(source, face, built);
    }
    if (status.Ok())
    {
        result = std::move(built);
    }
    return status;
}

} // namespace d3dxtex
