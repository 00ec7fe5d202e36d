/*
 * Stretches the top level of an image to a new size in A8R8G8B8. The source is first decoded to
 * one 32-bit value per texel; each destination texel then gets its neighbours and weights from
 * SampleAt in x and y, blends two rows horizontally with Blend and joins the results vertically.
 * Levels below the top are not read, and the result has just one.
 */
#include "platform/d3dx9/Texture/ImageResample.h"

#include "platform/d3dx9/TextureCodec/PixelConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace d3dxtexture
{
namespace
{
struct Sample
{
    UINT low;
    UINT high;
    float weight; // of the high texel
};

// Where destination texel i samples a source of `from` texels when stretched to `to`.
Sample SampleAt(UINT i, UINT from, UINT to)
{
    // Texel centres are mapped, not corners, hence the two halves. From 2 texels to 4, i = 1 gives
    // 1.5 * 2 / 4 - 0.5 = 0.25: low 0, high 1, weight 0.25. The ends come to -0.25 and 1.25 and
    // are clamped to 0 and 1, so edge texels keep their colour.
    const float centre =
        (static_cast<float>(i) + 0.5f) * static_cast<float>(from) / static_cast<float>(to) - 0.5f;
    const float clamped = std::clamp(centre, 0.0f, static_cast<float>(from - 1));
    const UINT low = static_cast<UINT>(clamped);
    return Sample{low, std::min(low + 1, from - 1), clamped - static_cast<float>(low)};
}

// Mixes the four 8-bit channels separately: 0 and 255 with t = 0.25 give 63.75, rounded to 64.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, float t)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float ca = static_cast<float>((a >> shift) & 0xFFu);
        const float cb = static_cast<float>((b >> shift) & 0xFFu);
        const float mixed = std::round(ca + (cb - ca) * t);
        out |= static_cast<std::uint32_t>(std::clamp(mixed, 0.0f, 255.0f)) << shift;
    }
    return out;
}
} // namespace

bool ResampleTopLevel(const d3dxtex::TextureImage& image, UINT width, UINT height, UINT depth,
                      d3dxtex::TextureImage& resampled)
{
    std::vector<std::uint32_t> source;
    if (image.levels.empty() || width == 0 || height == 0 || depth == 0 ||
        !d3dxtex::LevelToArgb(image.format, image.levels[0], source).Ok())
        return false;
    d3dxtex::TextureShape shape;
    shape.format = D3DFMT_A8R8G8B8;
    shape.resourceType =
        image.resourceType == D3DRTYPE_VOLUMETEXTURE ? D3DRTYPE_VOLUMETEXTURE : D3DRTYPE_TEXTURE;
    shape.width = width;
    shape.height = height;
    shape.depth = depth;
    shape.mipLevels = 1;
    d3dxtex::TextureImage made;
    if (!d3dxtex::CreateTextureImage(shape, made).Ok())
        return false;

    const UINT sw = image.width;
    const UINT sh = image.height;
    const auto at = [&](UINT z, UINT y, UINT x)
    { return source[(static_cast<std::size_t>(z) * sh + y) * sw + x]; };
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height * depth);
    for (UINT z = 0; z < depth; ++z)
    {
        // Depth picks a slice without blending: 4 slices to 2 take slices 0 and 2, while 2 to 4
        // take 0, 0, 1 and 1.
        const UINT sz = std::min(z * image.depth / depth, image.depth - 1);
        for (UINT y = 0; y < height; ++y)
        {
            const Sample sy = SampleAt(y, sh, height);
            for (UINT x = 0; x < width; ++x)
            {
                const Sample sx = SampleAt(x, sw, width);
                const std::uint32_t top = Blend(at(sz, sy.low, sx.low), at(sz, sy.low, sx.high), sx.weight);
                const std::uint32_t bottom =
                    Blend(at(sz, sy.high, sx.low), at(sz, sy.high, sx.high), sx.weight);
                texels[(static_cast<std::size_t>(z) * height + y) * width + x] =
                    Blend(top, bottom, sy.weight);
            }
        }
    }
    if (!d3dxtex::LevelFromArgb(D3DFMT_A8R8G8B8, texels, made.levels[0]).Ok())
        return false;
    // The output is assigned only after every step has succeeded, so a failure leaves it
    // untouched.
    resampled = std::move(made);
    return true;
}

} // namespace d3dxtexture
