/*
 * Checks the conversion between stored texel formats and 32-bit ARGB words, which also carries
 * whole images from one format to another. Single texels with known bytes pin down how a format is
 * read, and a sweep over all 16-bit values shows that reading and writing undo each other. Whole
 * mip chains are then converted there and back, and the last test expects errors for float data
 * and for storage of the wrong size.
 */
#include "platform/d3dx9/TextureCodec/PixelConversion.h"

#include "platform/d3dx9/TextureCodec/TextureFormatLayout.h"
#include "platform/d3dx9/tests/TextureCodec/TextureTestImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace d3dxtex;
using textest::IsOk;

// Wraps the raw bytes of one texel in a level of the right shape. The size check catches a table
// row with too few or too many bytes for its format. EXPECT is used because the ASSERT macros need
// a function returning void.
TextureLevel OneTexel(D3DFORMAT format, std::vector<std::uint8_t> bytes)
{
    TextureImage image;
    EXPECT_TRUE(IsOk(CreateTextureImage({format, D3DRTYPE_TEXTURE, 1, 1, 1, 1}, image)));
    EXPECT_EQ(image.levels[0].bytes.size(), bytes.size());
    image.levels[0].bytes = std::move(bytes);
    return image.levels[0];
}

struct TexelCase
{
    D3DFORMAT format;
    std::vector<std::uint8_t> bytes; // little-endian, as stored
    std::uint32_t argb;
};

TEST(PixelConversion, ReadsEveryIntegerFormatAsDirect3DSamplesIt)
{
    // Bytes run from the low end, so {0x5A, 0x1F} is the word 0x1F5A, whose nibbles 1, F, 5, A
    // widen to 11, FF, 55, AA. Missing alpha reads as 255, A8 gives black, and luminance is copied
    // to red, green and blue. In the A16B16G16R16 row the order is red 0, green 0xFFFF, blue
    // 0x8000, alpha 0xFFFF.
    const TexelCase cases[] = {
        {D3DFMT_A8R8G8B8, {0x44, 0x33, 0x22, 0x11}, 0x11223344u},
        {D3DFMT_X8R8G8B8, {0x44, 0x33, 0x22, 0x11}, 0xFF223344u},
        {D3DFMT_R8G8B8, {0x44, 0x33, 0x22}, 0xFF223344u},
        {D3DFMT_A8B8G8R8, {0x44, 0x33, 0x22, 0x11}, 0x11443322u},
        {D3DFMT_X8B8G8R8, {0x44, 0x33, 0x22, 0x11}, 0xFF443322u},
        // 0xF81F: r 31, g 0, b 31.
        {D3DFMT_R5G6B5, {0x1F, 0xF8}, 0xFFFF00FFu},
        // 0x8410: r 16 -> 132, g 32 -> 130, b 16 -> 132.
        {D3DFMT_R5G6B5, {0x10, 0x84}, 0xFF848284u},
        // 0x7C00 with the top bit clear: transparent red; with X1 the bit is ignored.
        {D3DFMT_A1R5G5B5, {0x00, 0x7C}, 0x00FF0000u},
        {D3DFMT_X1R5G5B5, {0x00, 0x7C}, 0xFFFF0000u},
        {D3DFMT_A4R4G4B4, {0x5A, 0x1F}, 0x11FF55AAu},
        {D3DFMT_X4R4G4B4, {0x5A, 0x1F}, 0xFFFF55AAu},
        {D3DFMT_A8, {0x80}, 0x80000000u},
        {D3DFMT_L8, {0x40}, 0xFF404040u},
        {D3DFMT_A8L8, {0x40, 0x90}, 0x90404040u},
        {D3DFMT_L16, {0xFF, 0x80}, 0xFF808080u},
        // G16R16: red 0xFFFF, green 0x0000, blue reads as 1.
        {D3DFMT_G16R16, {0xFF, 0xFF, 0x00, 0x00}, 0xFFFF00FFu},
        {D3DFMT_A16B16G16R16, {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0xFF}, 0xFF00FF80u},
        // A2R10G10B10 = 0x4 << 28 | 0x3FF << 20: alpha 1 -> 85, red 1023 -> 255.
        {D3DFMT_A2R10G10B10, {0x00, 0x00, 0xF0, 0x7F}, 0x55FF0000u},
        {D3DFMT_A2B10G10R10, {0xFF, 0x03, 0x00, 0xC0}, 0xFFFF0000u},
    };
    for (const TexelCase& c : cases)
    {
        std::vector<std::uint32_t> argb;
        ASSERT_TRUE(IsOk(LevelToArgb(c.format, OneTexel(c.format, c.bytes), argb))) << c.format;
        EXPECT_EQ(argb, std::vector<std::uint32_t>{c.argb})
            << "format " << c.format << ": " << textest::Hex(argb);
    }
}

TEST(PixelConversion, NarrowFormatsSurviveARoundTripThroughArgb)
{
    // Every stored 16-bit value comes back unchanged (X bits come back set).
    const struct
    {
        D3DFORMAT format;
        // Bits that reading skips and writing sets: for X1R5G5B5 the value 0x7C00 comes back as
        // 0xFC00.
        std::uint16_t ignoredBits;
    } formats[] = {{D3DFMT_R5G6B5, 0},   {D3DFMT_A1R5G5B5, 0},      {D3DFMT_X1R5G5B5, 0x8000},
                   {D3DFMT_A4R4G4B4, 0}, {D3DFMT_X4R4G4B4, 0xF000}, {D3DFMT_A8L8, 0}};
    for (const auto& f : formats)
    {
        TextureImage image;
        // 256 x 256 texels give one place to each of the 65536 values. Indexing by value * 2
        // relies on rows of 512 bytes following one another without padding.
        ASSERT_TRUE(IsOk(CreateTextureImage({f.format, D3DRTYPE_TEXTURE, 256, 256, 1, 1}, image)));
        std::vector<std::uint8_t>& bytes = image.levels[0].bytes;
        for (std::size_t value = 0; value < 65536; ++value)
        {
            bytes[value * 2] = static_cast<std::uint8_t>(value);
            bytes[value * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
        }
        std::vector<std::uint32_t> argb;
        ASSERT_TRUE(IsOk(LevelToArgb(f.format, image.levels[0], argb)));
        // The copy provides a level of matching dimensions and storage for LevelFromArgb to fill.
        TextureLevel back = image.levels[0];
        ASSERT_TRUE(IsOk(LevelFromArgb(f.format, argb, back)));
        // Counting first gives one failure per format instead of up to 65536.
        int mismatches = 0;
        for (std::size_t value = 0; value < 65536; ++value)
        {
            const unsigned stored = back.bytes[value * 2] | (back.bytes[value * 2 + 1] << 8);
            if (f.format == D3DFMT_A8L8)
            {
                mismatches += stored != value ? 1 : 0;
            }
            else
            {
                mismatches += stored != (value | f.ignoredBits) ? 1 : 0;
            }
        }
        EXPECT_EQ(mismatches, 0) << "format " << f.format;
    }
}

TEST(PixelConversion, ConvertsWholeImagesIncludingCompressedOnes)
{
    const std::uint32_t grey = 0xFF848284u; // exact in 5:6:5
    TextureImage source = textest::PatternImage({D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, 6, 5, 1, 0}, 1);
    // The pattern is replaced by one flat colour on all levels, because the block formats and
    // 5:6:5 could not return arbitrary texels exactly.
    for (TextureLevel& level : source.levels)
    {
        std::vector<std::uint32_t> flat(std::size_t{level.width} * level.height, grey);
        ASSERT_TRUE(IsOk(LevelFromArgb(D3DFMT_A8R8G8B8, flat, level)));
    }
    for (const D3DFORMAT target : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
    {
        TextureImage converted;
        ASSERT_TRUE(IsOk(ConvertTextureImage(source, target, converted))) << target;
        // 6 x 5, 3 x 2 and 1 x 1: none of the levels fills whole 4 x 4 blocks, so the compressed
        // targets also exercise partly covered blocks.
        ASSERT_EQ(converted.mipLevels, 3u);
        TextureImage back;
        ASSERT_TRUE(IsOk(ConvertTextureImage(converted, D3DFMT_A8R8G8B8, back)));
        for (UINT mip = 0; mip < 3; ++mip)
        {
            EXPECT_EQ(textest::LevelTexels(back, 0, mip), textest::LevelTexels(source, 0, mip))
                << "format " << target << " mip " << mip;
        }
    }
}

TEST(PixelConversion, RefusesFloatFormatsAndMismatchedStorage)
{
    TextureImage floats = textest::PatternImage({D3DFMT_R32F, D3DRTYPE_TEXTURE, 2, 2, 1, 1}, 2);
    TextureImage out;
    EXPECT_EQ(ConvertTextureImage(floats, D3DFMT_A8R8G8B8, out).error, CodecError::UnsupportedFormat);
    // A refused conversion leaves the output image without levels.
    EXPECT_TRUE(out.levels.empty());

    TextureImage broken = textest::PatternImage({D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, 4, 4, 1, 1}, 3);
    // 63 bytes remain of the 64 that 4 x 4 texels need. Both the whole-image conversion and
    // LevelToArgb called on its own must notice this.
    broken.levels[0].bytes.pop_back();
    EXPECT_EQ(ConvertTextureImage(broken, D3DFMT_DXT1, out).error, CodecError::BadImage);
    std::vector<std::uint32_t> argb;
    EXPECT_EQ(LevelToArgb(D3DFMT_A8R8G8B8, broken.levels[0], argb).error, CodecError::BadImage);
}

} // namespace
