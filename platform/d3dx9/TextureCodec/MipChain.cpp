#include "platform/d3dx9/TextureCodec/MipChain.h"

#include "platform/d3dx9/TextureCodec/PixelConversion.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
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

// The rounded mean of four texels channel by channel, two channels at a time in 16-bit lanes; the same
// value AverageTexels gives for four taps.
std::uint32_t AverageFour(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    constexpr std::uint32_t kLanes = 0x00FF00FFu;
    const std::uint32_t even = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + 0x00020002u;
    const std::uint32_t odd =
        ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) + ((d >> 8) & kLanes) + 0x00020002u;
    return ((even >> 2) & kLanes) | (((odd >> 2) & kLanes) << 8);
}

// The common case of a flat level with both sides above 1: four taps per texel, no clamping needed
// except for an odd side's last texel.
void DownsampleFlat(const std::vector<std::uint32_t>& source, Extent from, Extent to,
                    std::vector<std::uint32_t>& result)
{
    for (UINT y = 0; y < to.height; ++y)
    {
        const std::uint32_t* top = &source[std::size_t{2 * y} * from.width];
        const std::uint32_t* bottom = &source[std::size_t{std::min(2 * y + 1, from.height - 1)} * from.width];
        std::uint32_t* out = &result[std::size_t{y} * to.width];
        for (UINT x = 0; x < to.width; ++x)
        {
            const UINT left = 2 * x;
            const UINT right = std::min(left + 1, from.width - 1);
            out[x] = AverageFour(top[left], top[right], bottom[left], bottom[right]);
        }
    }
}

// Halves each side that is above 1; odd sides drop their last texel's partner, as a box filter does.
std::vector<std::uint32_t> Downsample(const std::vector<std::uint32_t>& source, Extent from, Extent to)
{
    std::vector<std::uint32_t> result(std::size_t{to.width} * to.height * to.depth);
    if (from.depth == 1 && from.width > 1 && from.height > 1)
    {
        DownsampleFlat(source, from, to, result);
        return result;
    }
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

// A8R8G8B8 and X8R8G8B8 levels already hold A8R8G8B8 words, so they are copied in and out as they
// lie (X8R8G8B8 reads as opaque, as the conversion does); the texel by texel conversion through
// those words cost as much as the filtering itself on every texture load.
bool HoldsArgbWords(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

CodecStatus ReadArgb(D3DFORMAT format, const TextureLevel& level, std::vector<std::uint32_t>& texels)
{
    static_assert(std::endian::native == std::endian::little, "texel bytes are read as words");
    if (!HoldsArgbWords(format))
        return LevelToArgb(format, level, texels);
    texels.resize(level.bytes.size() / 4);
    std::memcpy(texels.data(), level.bytes.data(), texels.size() * 4);
    if (format == D3DFMT_X8R8G8B8)
        for (std::uint32_t& texel : texels)
            texel |= 0xFF000000u;
    return CodecStatus::Success();
}

CodecStatus WriteArgb(D3DFORMAT format, const std::vector<std::uint32_t>& texels, TextureLevel& level)
{
    if (!HoldsArgbWords(format) || level.bytes.size() != texels.size() * 4)
        return LevelFromArgb(format, texels, level);
    std::memcpy(level.bytes.data(), texels.data(), level.bytes.size());
    return CodecStatus::Success();
}

CodecStatus FillFace(const TextureImage& source, UINT face, TextureImage& result)
{
    result.Level(face, 0).bytes = source.Level(face, 0).bytes;
    std::vector<std::uint32_t> texels;
    CodecStatus status = ReadArgb(source.format, source.Level(face, 0), texels);
    for (UINT mip = 1; status.Ok() && mip < result.mipLevels; ++mip)
    {
        texels = Downsample(texels, ExtentOf(result.Level(face, mip - 1)), ExtentOf(result.Level(face, mip)));
        status = WriteArgb(result.format, texels, result.Level(face, mip));
    }
    return status;
}

// Flat levels of texel words (A8R8G8B8, X8R8G8B8; 2D textures and cube faces) are filtered from one
// level's bytes straight into the next: the copies into and out of a word array and the zeroing of
// every buffer first cost more than the filtering on every texture load, a device reset's reloads
// above all. The texels are those of the path through ARGB: one side of 1 takes its two taps twice,
// and X8R8G8B8 levels below the top read as opaque.
bool FiltersFlatWords(const TextureImage& source)
{
    return HoldsArgbWords(source.format) && source.resourceType != D3DRTYPE_VOLUMETEXTURE &&
           source.depth == 1;
}

std::uint32_t LoadWord(const std::uint8_t* bytes)
{
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

void DownsampleWords(const TextureLevel& from, TextureLevel& to, std::uint32_t opaque)
{
    for (UINT y = 0; y < to.height; ++y)
    {
        const std::uint8_t* top = from.bytes.data() + std::size_t{2 * y} * from.rowPitch;
        const std::uint8_t* bottom =
            from.bytes.data() + std::size_t{std::min(2 * y + 1, from.height - 1)} * from.rowPitch;
        std::uint8_t* out = to.bytes.data() + std::size_t{y} * to.rowPitch;
        for (UINT x = 0; x < to.width; ++x)
        {
            const std::size_t left = std::size_t{2 * x} * 4;
            const std::size_t right = std::size_t{std::min(2 * x + 1, from.width - 1)} * 4;
            const std::uint32_t texel = AverageFour(LoadWord(top + left), LoadWord(top + right),
                                                    LoadWord(bottom + left), LoadWord(bottom + right)) |
                                        opaque;
            std::memcpy(out + std::size_t{x} * 4, &texel, sizeof texel);
        }
    }
}

// `pSpent` is the source when the caller gives it up: its top levels are then moved, not copied.
void FillFaceWords(const TextureImage& source, TextureImage* pSpent, UINT face, TextureImage& result)
{
    if (pSpent)
        result.Level(face, 0).bytes = std::move(pSpent->Level(face, 0).bytes);
    else
        result.Level(face, 0).bytes = source.Level(face, 0).bytes;
    const std::uint32_t opaque = result.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
    for (UINT mip = 1; mip < result.mipLevels; ++mip)
    {
        TextureLevel& level = result.Level(face, mip);
        level.bytes.resize(std::size_t{level.slicePitch} * level.depth);
        DownsampleWords(result.Level(face, mip - 1), level, opaque);
    }
}

CodecStatus BuildChain(const TextureImage& source, TextureImage* pSpent, UINT mipLevels, TextureImage& result)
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
    const TextureShape shape{source.format, source.resourceType, source.width,
                             source.height, source.depth,        mipLevels};
    TextureImage built;
    if (FiltersFlatWords(source))
    {
        status = DescribeTextureImage(shape, built);
        for (UINT face = 0; status.Ok() && face < built.faceCount; ++face)
        {
            FillFaceWords(source, pSpent, face, built);
        }
    }
    else
    {
        status = CreateTextureImage(shape, built);
        for (UINT face = 0; status.Ok() && face < built.faceCount; ++face)
        {
            status = FillFace(source, face, built);
        }
    }
    if (status.Ok())
    {
        result = std::move(built);
    }
    return status;
}

} // namespace

CodecStatus GenerateMipLevels(const TextureImage& source, UINT mipLevels, TextureImage& result)
{
    return BuildChain(source, nullptr, mipLevels, result);
}

CodecStatus GenerateMipLevels(TextureImage&& source, UINT mipLevels, TextureImage& result)
{
    return BuildChain(source, &source, mipLevels, result);
}

} // namespace d3dxtex
