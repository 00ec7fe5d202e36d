/*
 * Builds images for the tests and turns them back into texels that can be compared. The pixel
 * conversion functions do the work between A8R8G8B8 values and the stored format. A failing step
 * is recorded as a test failure through IsOk, which carries the codec's error name and message,
 * and the helper then goes on.
 */
#include "platform/d3dx9/tests/TextureCodec/TextureTestImages.h"

#include "platform/d3dx9/TextureCodec/PixelConversion.h"

#include <cstdio>

namespace textest
{

d3dxtex::TextureImage PatternImage(const d3dxtex::TextureShape& shape, std::uint32_t seed)
{
    d3dxtex::TextureImage image;
    EXPECT_TRUE(IsOk(d3dxtex::CreateTextureImage(shape, image)));
    // The multiplier is odd, so with 32-bit wrap-around each seed gets its own starting state, and
    // seed 0 still starts at 1.
    std::uint32_t state = seed * 2654435761u + 1u;
    for (d3dxtex::TextureLevel& level : image.levels)
    {
        for (std::uint8_t& byte : level.bytes)
        {
            state = state * 1664525u + 1013904223u;
            // Takes the top byte because the low bits of such a generator repeat after short
            // periods. The sequence runs on from level to level.
            byte = static_cast<std::uint8_t>(state >> 24);
        }
    }
    return image;
}

d3dxtex::TextureImage ArgbImage(UINT width, UINT height, const std::vector<std::uint32_t>& texels,
                                D3DFORMAT format)
{
    d3dxtex::TextureImage image;
    EXPECT_TRUE(IsOk(d3dxtex::CreateTextureImage({format, D3DRTYPE_TEXTURE, width, height, 1, 1}, image)));
    EXPECT_EQ(texels.size(), std::size_t{width} * height);
    EXPECT_TRUE(IsOk(d3dxtex::LevelFromArgb(format, texels, image.levels[0])));
    return image;
}

std::vector<std::uint32_t> LevelTexels(const d3dxtex::TextureImage& image, UINT face, UINT mip)
{
    std::vector<std::uint32_t> texels;
    EXPECT_TRUE(IsOk(d3dxtex::LevelToArgb(image.format, image.Level(face, mip), texels)));
    return texels;
}

std::string Hex(const std::vector<std::uint32_t>& texels)
{
    std::string text;
    for (const std::uint32_t texel : texels)
    {
        // Eight digits, a space and the terminator need 10 characters, so 12 are enough. The list
        // ends with a space.
        char buffer[12];
        std::snprintf(buffer, sizeof buffer, "%08X ", static_cast<unsigned>(texel));
        text += buffer;
    }
    return text;
}

::testing::AssertionResult IsOk(const d3dxtex::CodecStatus& status)
{
    if (status.Ok())
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << d3dxtex::CodecErrorName(status.error) << ": " << status.message;
}

} // namespace textest
