/*
 * Checks the DXT block codec against hand-built blocks, its own round trips and a whole-rectangle
 * decode. The decode tests assemble blocks from endpoints and indices and compare with palettes
 * worked out by hand. The encode tests push 16 texels through an encoder and the matching decoder,
 * asking for exact results where the format can hold the input and for bounded error elsewhere.
 * The rectangle test takes the single-block decoders as its reference, so it relies on the decode
 * tests above it.
 */
#include "platform/d3d9/core/DxtBlock.h"

#include "platform/d3dx9/tests/TextureCodec/TextureTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{

using namespace d3d9dxt;
using textest::Hex;

// Lays out the 8 bytes of a colour block: both 5:6:5 endpoints and then the 2-bit indices, all low
// byte first, so 0xF800 is stored as 00 F8. Texel 0 uses the lowest two index bits. The order of
// c0 and c1 matters, because in DXT1 it selects the palette mode.
std::array<std::uint8_t, 8> ColourBlock(std::uint16_t c0, std::uint16_t c1, std::uint32_t indices)
{
    return {static_cast<std::uint8_t>(c0),
            static_cast<std::uint8_t>(c0 >> 8),
            static_cast<std::uint8_t>(c1),
            static_cast<std::uint8_t>(c1 >> 8),
            static_cast<std::uint8_t>(indices),
            static_cast<std::uint8_t>(indices >> 8),
            static_cast<std::uint8_t>(indices >> 16),
            static_cast<std::uint8_t>(indices >> 24)};
}

// Copies the array into a vector, which the test macros compare by content and Hex can print; a
// bare array would decay to a pointer.
std::vector<std::uint32_t> Texels(const std::uint32_t (&texels)[kBlockTexels])
{
    return {texels, texels + kBlockTexels};
}

// Every row shows palette entries 0, 1, 2, 3 from left to right.
constexpr std::uint32_t kEachIndexPerRow = 0xE4E4E4E4u;

// Gives the picture expected from kEachIndexPerRow for a palette. 0xE4 is 11 10 01 00 in binary,
// and reading it from the low end gives 0, 1, 2, 3 for one row.
std::vector<std::uint32_t> RowsOf(std::uint32_t p0, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3)
{
    std::vector<std::uint32_t> texels;
    for (int row = 0; row < 4; ++row)
    {
        texels.insert(texels.end(), {p0, p1, p2, p3});
    }
    return texels;
}

TEST(DxtColourExpansion, ReplicatesHighBits)
{
    // A full 5-bit or 6-bit channel has to reach 255, not 248 or 252, which is why the high bits
    // are repeated at the bottom: 16 becomes 16 * 8 + 16 / 4 = 132, and 32 becomes 32 * 4 + 32 /
    // 16 = 130.
    EXPECT_EQ(ExpandRgb565(0xF800), 0xFFFF0000u);
    EXPECT_EQ(ExpandRgb565(0x07E0), 0xFF00FF00u);
    EXPECT_EQ(ExpandRgb565(0x001F), 0xFF0000FFu);
    // r = 16 -> 132, g = 32 -> 130, b = 16 -> 132.
    EXPECT_EQ(ExpandRgb565(0x8410), 0xFF848284u);
    // Packing has to undo the expansion, or colours that 5:6:5 holds exactly would drift on a
    // round trip.
    EXPECT_EQ(PackRgb565(0xFF848284u), 0x8410);
}

TEST(Dxt1Decode, FourColourBlockInterpolatesThirds)
{
    // Red over blue: c2 = (2 red + blue) / 3, c3 = (red + 2 blue) / 3, rounded.
    const auto block = ColourBlock(0xF800, 0x001F, kEachIndexPerRow);
    std::uint32_t texels[kBlockTexels];
    DecodeDxt1Block(block.data(), texels);
    // The larger share is 2 * 255 / 3 = 170 (0xAA) and the smaller 255 / 3 = 85 (0x55).
    EXPECT_EQ(Texels(texels), RowsOf(0xFFFF0000u, 0xFF0000FFu, 0xFFAA0055u, 0xFF5500AAu))
        << Hex(Texels(texels));
}

TEST(Dxt1Decode, ThreeColourBlockHasMidpointAndTransparentBlack)
{
    // c0 <= c1 switches to the midpoint and transparent black.
    const auto block = ColourBlock(0x001F, 0xF800, kEachIndexPerRow);
    std::uint32_t texels[kBlockTexels];
    DecodeDxt1Block(block.data(), texels);
    // The midpoint of 0 and 255 is 127.5, which rounds up to 0x80.
    EXPECT_EQ(Texels(texels), RowsOf(0xFF0000FFu, 0xFFFF0000u, 0xFF800080u, 0x00000000u))
        << Hex(Texels(texels));

    // Equal endpoints are a three-colour block too.
    const auto equal = ColourBlock(0x8410, 0x8410, 0xFFFFFFFFu);
    // All indices are 3 here. In the four-colour mode index 3 would give the grey of the
    // endpoints, so a result of 0 shows which mode was taken.
    DecodeDxt1Block(equal.data(), texels);
    EXPECT_EQ(texels[0], 0x00000000u);
}

TEST(Dxt3Decode, ExplicitAlphaAndAlwaysFourColours)
{
    std::array<std::uint8_t, 16> block{};
    // Texel 0 alpha 15, texel 1 alpha 0, texel 2 alpha 8, texel 3 alpha 1; the rest 0.
    block[0] = 0x0F;
    // Alpha nibbles are stored low one first: in 0x18 texel 2 takes the 8 and texel 3 the 1. A
    // nibble widens by a factor of 17, so 8 becomes 0x88 and 1 becomes 0x11.
    block[1] = 0x18;
    const auto colour = ColourBlock(0x001F, 0xF800, kEachIndexPerRow);
    // The colour half follows the 8 alpha bytes.
    std::copy(colour.begin(), colour.end(), block.begin() + 8);
    std::uint32_t texels[kBlockTexels];
    DecodeDxt3Block(block.data(), texels);
    // c0 <= c1 still gives thirds, and index 3 is opaque colour here.
    EXPECT_EQ(texels[0], 0xFF0000FFu);
    // Zero alpha leaves the colour in place, unlike the transparent entry of DXT1.
    EXPECT_EQ(texels[1], 0x00FF0000u);
    EXPECT_EQ(texels[2], 0x885500AAu);
    EXPECT_EQ(texels[3], 0x11AA0055u);
    EXPECT_EQ(texels[4], 0x000000FFu);
}

// Builds a DXT5 block from two alpha endpoints and 16 indices of 3 bits, packed from texel 0
// upwards into 48 bits and stored low byte first. Indices 0 to 7 in a row give the bytes 88 C6 FA.
// An index must lie in 0 to 7, or its bits would run into the next texel's. The colour half is
// plain white, leaving alpha as the only thing that varies.
std::array<std::uint8_t, 16> Dxt5Block(std::uint8_t a0, std::uint8_t a1,
                                       const int (&alphaIndex)[kBlockTexels])
{
    std::array<std::uint8_t, 16> block{};
    block[0] = a0;
    block[1] = a1;
    std::uint64_t bits = 0;
    for (int i = 0; i < kBlockTexels; ++i)
    {
        bits |= static_cast<std::uint64_t>(alphaIndex[i]) << (3 * i);
    }
    for (int i = 0; i < 6; ++i)
    {
        block[2 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    const auto colour = ColourBlock(0xFFFF, 0xFFFF, 0);
    std::copy(colour.begin(), colour.end(), block.begin() + 8);
    return block;
}

std::vector<int> Alphas(const std::uint32_t (&texels)[kBlockTexels], int count)
{
    std::vector<int> alphas;
    for (int i = 0; i < count; ++i)
    {
        alphas.push_back(static_cast<int>(texels[i] >> 24));
    }
    return alphas;
}

TEST(Dxt5Decode, AlphaPalettesOfBothModes)
{
    // The eight entries not listed are zero, so the tests look at the first eight alphas.
    const int eachIndex[kBlockTexels] = {0, 1, 2, 3, 4, 5, 6, 7};
    std::uint32_t texels[kBlockTexels];

    // a0 > a1: six interpolated sevenths.
    DecodeDxt5Block(Dxt5Block(255, 0, eachIndex).data(), texels);
    // Entry 2 is (6 * 255 + 3) / 7 = 219 and entry 3 is (5 * 255 + 3) / 7 = 182, with the division
    // rounding down after the 3 is added.
    EXPECT_EQ(Alphas(texels, 8), (std::vector<int>{255, 0, 219, 182, 146, 109, 73, 36}));
    EXPECT_EQ(texels[0] & 0xFFFFFFu, 0xFFFFFFu);

    // a0 <= a1: four fifths, then 0 and 255.
    DecodeDxt5Block(Dxt5Block(0, 255, eachIndex).data(), texels);
    EXPECT_EQ(Alphas(texels, 8), (std::vector<int>{0, 255, 51, 102, 153, 204, 0, 255}));

    DecodeDxt5Block(Dxt5Block(100, 30, eachIndex).data(), texels);
    // (6*100 + 30 + 3) / 7 = 90, (5*100 + 2*30 + 3) / 7 = 80 ...
    EXPECT_EQ(Alphas(texels, 8), (std::vector<int>{100, 30, 90, 80, 70, 60, 50, 40}));
}

// LargestDxt5Alpha works from the packed block, and its answer must match the largest alpha among
// the 16 decoded texels. The cases separate palette entries that exist from those a texel really
// uses.
TEST(Dxt5Decode, LargestAlphaIsTheLargestDecodedOfBothModes)
{
    const int eachIndex[kBlockTexels] = {0, 1, 2, 3, 4, 5, 6, 7};
    const int noSeven[kBlockTexels] = {0, 1, 2, 3, 4, 5, 6, 6, 2, 3};
    // Neither endpoint is used here, so the larger endpoint is not the answer: 100 and 30 give 80
    // from index 3, while 30 and 100 give (30 + 4 * 100) / 5 = 86 from index 5.
    const int onlyInterpolated[kBlockTexels] = {3, 4, 5, 4, 3, 5, 4, 3, 3, 4, 5, 4, 3, 5, 4, 3};
    // Index 7 means 255 when a0 <= a1, even for endpoints 0 and 0, but for 5 and 3 it is an
    // interpolated (5 + 6 * 3 + 3) / 7 = 3.
    const int onlySeven[kBlockTexels] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    const struct
    {
        std::uint8_t a0, a1;
        const int (&indices)[kBlockTexels];
    } cases[] = {
        {255, 0, eachIndex},
        {0, 255, eachIndex},
        {1, 0, eachIndex},
        {0, 1, eachIndex},
        {1, 1, noSeven},
        {1, 1, eachIndex},
        {100, 30, onlyInterpolated},
        {30, 100, onlyInterpolated},
        {0, 0, onlySeven},
        {5, 3, onlySeven},
        {0, 0, noSeven},
        {2, 200, noSeven},
    };
    for (const auto& c : cases)
    {
        const auto block = Dxt5Block(c.a0, c.a1, c.indices);
        std::uint32_t texels[kBlockTexels];
        DecodeDxt5Block(block.data(), texels);
        const std::vector<int> alphas = Alphas(texels, kBlockTexels);
        EXPECT_EQ(*std::max_element(alphas.begin(), alphas.end()), LargestDxt5Alpha(block.data()))
            << "a0 " << int{c.a0} << ", a1 " << int{c.a1};
    }
}

// Returns the largest difference over the four 8-bit channels, alpha included. The casts to int
// come before the subtraction, since unsigned values would wrap when b is the larger.
int MaxChannelError(std::uint32_t a, std::uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        worst = std::max(
            worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

using Encoder = void (*)(const std::uint32_t*, std::uint8_t*);
using Decoder = void (*)(const std::uint8_t*, std::uint32_t*);

// The 16-byte buffer fits the larger block size and leaves half unused for DXT1. The vector must
// hold 16 texels, because the encoder receives a bare pointer without a length.
std::vector<std::uint32_t> RoundTrip(Encoder encode, Decoder decode, const std::vector<std::uint32_t>& texels)
{
    std::uint8_t block[16] = {};
    encode(texels.data(), block);
    std::uint32_t decoded[kBlockTexels];
    decode(block, decoded);
    return Texels(decoded);
}

TEST(DxtEncode, RepresentableBlocksRoundTripExactly)
{
    const std::uint32_t grey = ExpandRgb565(0x8410);
    const std::uint32_t red = 0xFFFF0000u;
    const std::uint32_t blue = 0xFF0000FFu;
    std::vector<std::uint32_t> twoColours(16, red);
    // Texels 0, 3, 6, 9, 12 and 15 turn blue, so both colours occur in each row.
    for (int i = 0; i < 16; i += 3)
    {
        twoColours[static_cast<std::size_t>(i)] = blue;
    }
    const std::vector<std::uint32_t> cases[] = {
        std::vector<std::uint32_t>(16, grey), twoColours,
        RowsOf(red, blue, 0xFFAA0055u, 0xFF5500AAu), // the endpoints and both thirds
    };
    for (const auto& texels : cases)
    {
        EXPECT_EQ(RoundTrip(EncodeDxt1Block, DecodeDxt1Block, texels), texels) << Hex(texels);
        EXPECT_EQ(RoundTrip(EncodeDxt3Block, DecodeDxt3Block, texels), texels) << Hex(texels);
        EXPECT_EQ(RoundTrip(EncodeDxt5Block, DecodeDxt5Block, texels), texels) << Hex(texels);
    }
}

TEST(DxtEncode, Dxt1KeepsTransparentTexelsTransparent)
{
    // Alpha 0x7F is 127, just under the threshold of 128, so the green texel has to vanish as
    // well. That leaves red and blue as the opaque colours, which fit the two endpoints exactly.
    std::vector<std::uint32_t> texels = RowsOf(0x00123456u, 0xFFFF0000u, 0x7F00FF00u, 0xFF0000FFu);
    const std::vector<std::uint32_t> decoded = RoundTrip(EncodeDxt1Block, DecodeDxt1Block, texels);
    for (std::size_t i = 0; i < texels.size(); ++i)
    {
        if ((texels[i] >> 24) < 128)
        {
            // Colour is lost together with alpha: 0x00123456 comes back as 0.
            EXPECT_EQ(decoded[i], 0u) << "texel " << i;
        }
        else
        {
            EXPECT_EQ(decoded[i], texels[i]) << "texel " << i;
        }
    }
    // A block without a single opaque texel offers no colour to choose endpoints from and must
    // still decode to transparent black.
    EXPECT_EQ(RoundTrip(EncodeDxt1Block, DecodeDxt1Block, std::vector<std::uint32_t>(16, 0x40FFFFFFu)),
              std::vector<std::uint32_t>(16, 0u));
}

TEST(DxtEncode, AlphaChannels)
{
    std::vector<std::uint32_t> texels(16);
    for (std::size_t i = 0; i < 16; ++i)
    {
        texels[i] = (static_cast<std::uint32_t>(i * 17) << 24) | 0x00FFFFFFu;
    }
    // DXT3 stores alpha in 4 bits: exactly the multiples of 17.
    EXPECT_EQ(RoundTrip(EncodeDxt3Block, DecodeDxt3Block, texels), texels);

    // DXT5 interpolates between the extremes; 0 and 255 are exact.
    const std::vector<std::uint32_t> decoded = RoundTrip(EncodeDxt5Block, DecodeDxt5Block, texels);
    EXPECT_EQ(decoded.front(), texels.front());
    EXPECT_EQ(decoded.back(), texels.back());
    for (std::size_t i = 0; i < 16; ++i)
    {
        // Eight alphas spread over 0 to 255 lie 255 / 7 apart, so the nearest is at most half a
        // step away: 255 / 14 = 18, plus 1 for rounding.
        EXPECT_LE(MaxChannelError(decoded[i], texels[i]), 255 / 14 + 1) << "texel " << i;
    }
    // Two distinct alphas, 10 and 200, can be the endpoints themselves, so no error is allowed.
    std::vector<std::uint32_t> twoAlphas(16, 0x0AFFFFFFu);
    twoAlphas[5] = 0xC8FFFFFFu;
    EXPECT_EQ(RoundTrip(EncodeDxt5Block, DecodeDxt5Block, twoAlphas), twoAlphas);
}

TEST(DxtEncode, RampStaysWithinTheFormatsPrecision)
{
    // Sixteen steps from (10, 20, 30) to (240, 200, 100): four palette entries can be off by a sixth of
    // the range, plus 5:6:5 rounding.
    std::vector<std::uint32_t> texels;
    for (int i = 0; i < 16; ++i)
    {
        const auto lerp = [i](int from, int to)
        { return static_cast<std::uint32_t>(from + (to - from) * i / 15); };
        texels.push_back(0xFF000000u | (lerp(10, 240) << 16) | (lerp(20, 200) << 8) | lerp(30, 100));
    }
    for (const auto& [encode, decode] : {std::pair<Encoder, Decoder>{EncodeDxt1Block, DecodeDxt1Block},
                                         std::pair<Encoder, Decoder>{EncodeDxt5Block, DecodeDxt5Block}})
    {
        const std::vector<std::uint32_t> decoded = RoundTrip(encode, decode, texels);
        for (std::size_t i = 0; i < 16; ++i)
        {
            // 230 is the range of red, the widest channel; in integers the limit is 38 + 6 = 44.
            EXPECT_LE(MaxChannelError(decoded[i], texels[i]), 230 / 6 + 6)
                << "texel " << i << ": " << Hex(decoded);
        }
    }
}

// A rectangle of blocks decodes to what each block decodes to, placed at its texels: whole blocks and
// those the rectangle's edges cut short, rows further apart than the rectangle is wide; the texels
// past the rectangle's width are left alone.
TEST(DxtRectangleDecode, EveryBlockLandsAtItsTexelsAndNothingPastTheEdges)
{
    struct TFormatCase
    {
        D3DFORMAT format;
        std::size_t blockBytes;
        Decoder decode;
    };
    // DXT3 and DXT5 blocks are both 16 bytes, so they share the one constant.
    const TFormatCase formats[] = {{D3DFMT_DXT1, kDxt1BlockBytes, DecodeDxt1Block},
                                   {D3DFMT_DXT3, kDxt5BlockBytes, DecodeDxt3Block},
                                   {D3DFMT_DXT5, kDxt5BlockBytes, DecodeDxt5Block}};
    constexpr unsigned kBlocksAcross = 4;
    constexpr unsigned kBlocksDown = 3;
    constexpr std::size_t kTexelPitch = 19;
    constexpr std::uint32_t kUntouched = 0x12345678u;
    for (const TFormatCase& f : formats)
    {
        // Blocks of both colour modes and both alpha modes, with every index in use.
        const std::size_t blockPitch = kBlocksAcross * f.blockBytes + 5;
        // The 5 spare bytes per row make the pitch 37 for DXT1 and 69 for the others, so a decoder
        // that stepped by block count instead of pitch would read the wrong blocks from the second
        // row on.
        std::vector<std::uint8_t> blocks(blockPitch * kBlocksDown);
        for (std::size_t i = 0; i < blocks.size(); ++i)
            blocks[i] = static_cast<std::uint8_t>(i * 151u + (i >> 3) * 29u + 7u);
        // 16 x 12 is whole blocks, 13 x 10 leaves a last column one texel wide and a last row two
        // texels high, and 3 x 1 is part of a single block.
        for (const auto& [width, height] : {std::pair{16u, 12u}, std::pair{13u, 10u}, std::pair{3u, 1u}})
        {
            SCOPED_TRACE(testing::Message() << f.format << " " << width << " x " << height);
            std::vector<std::uint32_t> texels(kTexelPitch * height, kUntouched);
            ASSERT_TRUE(DecodeDxtBlocks(f.format, blocks.data(), blockPitch, width, height, texels.data(),
                                        kTexelPitch));
            for (unsigned y = 0; y < height; ++y)
            {
                for (unsigned x = 0; x < kTexelPitch; ++x)
                {
                    std::uint32_t expected = kUntouched;
                    if (x < width)
                    {
                        std::uint32_t block[kBlockTexels];
                        // For texel (12, 9) this picks block column 3 in block row 2, and within
                        // it entry 1 * 4 + 0 = 4.
                        f.decode(blocks.data() + (y / 4) * blockPitch + (x / 4) * f.blockBytes, block);
                        expected = block[(y % 4) * 4 + x % 4];
                    }
                    ASSERT_EQ(expected, texels[y * kTexelPitch + x]) << "at " << x << ", " << y;
                }
            }
        }
    }
    std::uint32_t none = kUntouched;
    // A format without DXT blocks must be turned down before the source is read, as the pointer is
    // null, and without writing to the output.
    EXPECT_FALSE(DecodeDxtBlocks(D3DFMT_A8R8G8B8, nullptr, 0, 1, 1, &none, 1));
    EXPECT_EQ(kUntouched, none);
}

} // namespace
