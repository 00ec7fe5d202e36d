/*
 * Checks that GenerateMipLevels builds a chain by averaging boxes of texels, with a requested
 * level count of 0 meaning the full chain. The first test compares with averages worked out by
 * hand, and the second compares formats filtered as whole words with equivalents of another
 * channel order. The last covers volumes, compressed images and requests that must fail without
 * producing levels.
 */
#include "platform/d3dx9/TextureCodec/MipChain.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"

#include "platform/d3dx9/tests/TextureCodec/TextureTestImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace d3dxtex;
using namespace textest;

TEST(MipChain, BoxFilterHalvesEachSide)
{
    // 4 x 2: level 1 (2 x 1) averages 2 x 2 boxes, level 2 (1 x 1) the whole picture.
    const TextureImage source = ArgbImage(4, 2,
                                          {0xFF000000u, 0xFF040404u, 0x00FF0000u, 0x00FF0000u, //
                                           0xFF080808u, 0xFF0C0C0Cu, 0xFF0000FFu, 0xFF0000FFu});
    TextureImage chain;
    ASSERT_TRUE(IsOk(GenerateMipLevels(source, 0, chain)));
    ASSERT_EQ(chain.mipLevels, 3u);
    EXPECT_EQ(chain.levels[0].bytes, source.levels[0].bytes);
    // On the left (0 + 4 + 8 + 12) / 4 = 6. On the right two transparent reds meet two opaque
    // blues, and each channel is averaged on its own without weighting by alpha: 510 / 4 = 127.5,
    // rounded up to 0x80.
    EXPECT_EQ(LevelTexels(chain, 0, 1), (std::vector<std::uint32_t>{0xFF060606u, 0x80800080u}));
    // Level 2 is made from the rounded level 1, not from the source: alpha is (255 + 128) / 2 =
    // 191.5, giving 0xC0, where the eight source texels would average 191.25 and give 0xBF.
    EXPECT_EQ(LevelTexels(chain, 0, 2), std::vector<std::uint32_t>{0xC0430343u});
}

// The 32-bit formats that already hold A8R8G8B8 words are filtered on them directly, from a source
// kept or given up; the chain must be the one the same picture gives in a format that goes texel by
// texel, odd sides, sides of 1 and unused X bits included.
TEST(MipChain, WordFormatsGiveTheChainOfTheTexelByTexelPath)
{
    const struct
    {
        D3DFORMAT words;
        D3DFORMAT texelByTexel;
    } formatCases[] = {{D3DFMT_A8R8G8B8, D3DFMT_A8B8G8R8}, {D3DFMT_X8R8G8B8, D3DFMT_X8B8G8R8}};
    // Halving rounds down and stops at 1, so 5 x 3 goes to 2 x 1 and 1 x 1, and 1 x 6 goes to 1 x
    // 3 and 1 x 1.
    const struct
    {
        UINT width;
        UINT height;
        UINT levels;
    } sizes[] = {{5, 3, 3}, {1, 6, 3}, {7, 1, 3}, {6, 6, 3}};
    for (const auto& size : sizes)
    {
        std::vector<std::uint32_t> texels(std::size_t{size.width} * size.height);
        for (std::size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<std::uint32_t>(i * 0x9E3779B1u);
        for (const auto& formats : formatCases)
        {
            SCOPED_TRACE(testing::Message() << formats.words << " " << size.width << " x " << size.height);
            // Random X bits in X8R8G8B8: they must not leak into the averages.
            const TextureImage words = ArgbImage(size.width, size.height, texels, formats.words);
            TextureImage other;
            ASSERT_TRUE(IsOk(ConvertTextureImage(words, formats.texelByTexel, other)));
            TextureImage wordChain;
            TextureImage spentChain;
            TextureImage otherChain;
            ASSERT_TRUE(IsOk(GenerateMipLevels(words, 0, wordChain)));
            // The temporary copy is the source given up, so words stays intact for the comparison
            // with level 0 below.
            ASSERT_TRUE(IsOk(GenerateMipLevels(TextureImage(words), 0, spentChain)));
            ASSERT_TRUE(IsOk(GenerateMipLevels(other, 0, otherChain)));
            ASSERT_EQ(wordChain.mipLevels, size.levels);
            EXPECT_TRUE(IsOk(ValidateTextureImage(wordChain)));
            EXPECT_EQ(wordChain.levels[0].bytes, words.levels[0].bytes);
            for (UINT mip = 0; mip < wordChain.mipLevels; ++mip)
                EXPECT_EQ(spentChain.levels[mip].bytes, wordChain.levels[mip].bytes) << "level " << mip;
            // These two chains order their channels differently, so they are compared as decoded
            // texels and not as bytes.
            for (UINT mip = 1; mip < wordChain.mipLevels; ++mip)
                EXPECT_EQ(LevelTexels(wordChain, 0, mip), LevelTexels(otherChain, 0, mip)) << "level " << mip;
        }
    }
}

TEST(MipChain, VolumesAverageEightTexelsAndCompressedFormatsStayCompressed)
{
    TextureImage volume;
    ASSERT_TRUE(IsOk(CreateTextureImage({D3DFMT_L8, D3DRTYPE_VOLUMETEXTURE, 2, 2, 2, 1}, volume)));
    volume.levels[0].bytes = {0, 10, 20, 30, 40, 50, 60, 70};
    TextureImage chain;
    ASSERT_TRUE(IsOk(GenerateMipLevels(volume, 2, chain)));
    // The eight values add up to 280, and 280 / 8 = 35.
    EXPECT_EQ(chain.Level(0, 1).bytes, std::vector<std::uint8_t>{35});

    const TextureImage grey = ArgbImage(8, 8, std::vector<std::uint32_t>(64, 0xFF848284u));
    TextureImage dxt;
    ASSERT_TRUE(
        IsOk(GenerateMipLevels(PatternImage({D3DFMT_DXT1, D3DRTYPE_TEXTURE, 8, 8, 1, 1}, 3), 0, dxt)));
    EXPECT_EQ(dxt.format, D3DFMT_DXT1);
    EXPECT_EQ(dxt.mipLevels, 4u);
    EXPECT_TRUE(IsOk(ValidateTextureImage(dxt)));

    TextureImage untouched;
    // An 8 x 8 image has at most four levels: 8, 4, 2 and 1.
    EXPECT_EQ(GenerateMipLevels(grey, 5, untouched).error, CodecError::BadHeader);
    EXPECT_EQ(
        GenerateMipLevels(PatternImage({D3DFMT_R16F, D3DRTYPE_TEXTURE, 2, 2, 1, 1}, 4), 0, untouched).error,
        CodecError::UnsupportedFormat);
    EXPECT_TRUE(untouched.levels.empty());
}

} // namespace
