/*
 * Decodes and encodes DXT blocks of 4 by 4 texels, held as 32-bit ARGB with alpha in the top byte.
 * Decoding builds a small palette from a block's two stored end values and looks each texel up by
 * its index. Encoding picks the end values, builds the same palette and stores the nearest entry's
 * index, so both directions share the palette builders and must keep agreeing on them.
 * DecodeDxtBlocks walks a whole picture and cuts off the blocks that stick out at its edges.
 */
#include "platform/d3d9/core/DxtBlock.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace d3d9dxt
{

namespace
{

// The shift selects the channel: 24 is alpha, 16 red, 8 green and 0 blue.
int Channel(std::uint32_t argb, int shift)
{
    return static_cast<int>((argb >> shift) & 0xFFu);
}

// Each value must lie in 0..255; nothing is masked, so a larger one would spill into the next
// channel.
std::uint32_t MakeArgb(int a, int r, int g, int b)
{
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

// Assembled byte by byte, lowest first, so the result depends neither on the host's byte order nor
// on the pointer's alignment.
std::uint16_t ReadU16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t ReadU32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

void WriteU16(std::uint8_t* bytes, std::uint16_t value)
{
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

void WriteU32(std::uint8_t* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Weighted mix of two opaque colours, channel by channel, rounded to nearest. The weights are
// constants, so the division is a multiplication: every texel of a DXT picture the device decodes
// passes through here.
template <int WeightA, int WeightB> std::uint32_t Blend(std::uint32_t a, std::uint32_t b)
{
    constexpr int kTotal = WeightA + WeightB;
    // Adding half the total before dividing rounds to nearest: mixing 255 and 0 by 2:1 gives (510
    // + 1) / 3 = 170, and by 1:2 gives 256 / 3 = 85.
    auto mix = [&](int shift)
    { return (Channel(a, shift) * WeightA + Channel(b, shift) * WeightB + kTotal / 2) / kTotal; };
    return MakeArgb(255, mix(16), mix(8), mix(0));
}

// The order of the two stored colours selects the mode. With c0 > c1 there are two interpolants at
// one and two thirds; otherwise, if allowed, there is one midpoint and entry 3 is transparent
// black. DXT3 and DXT5 pass false and so get four colours whatever the order.
void BuildColourPalette(std::uint16_t c0, std::uint16_t c1, bool allowThreeColour, std::uint32_t palette[4])
{
    palette[0] = ExpandRgb565(c0);
    palette[1] = ExpandRgb565(c1);
    if (c0 > c1 || !allowThreeColour)
    {
        palette[2] = Blend<2, 1>(palette[0], palette[1]);
        palette[3] = Blend<1, 2>(palette[0], palette[1]);
    }
    else
    {
        palette[2] = Blend<1, 1>(palette[0], palette[1]);
        palette[3] = 0;
    }
}

void DecodeColourBlock(const std::uint8_t* block, bool allowThreeColour, std::uint32_t texels[kBlockTexels])
{
    std::uint32_t palette[4];
    BuildColourPalette(ReadU16(block), ReadU16(block + 2), allowThreeColour, palette);
    const std::uint32_t indices = ReadU32(block + 4);
    for (int i = 0; i < kBlockTexels; ++i)
    {
        // Each texel has two bits, starting from the lowest: texel 5 uses bits 10 and 11.
        texels[i] = palette[(indices >> (2 * i)) & 3u];
    }
}

// The order of the two ends selects the mode here as well: a0 > a1 gives six values in between,
// and otherwise, equal ends included, there are four plus fixed 0 and 255.
void BuildAlphaPalette(int a0, int a1, int palette[8])
{
    palette[0] = a0;
    palette[1] = a1;
    if (a0 > a1)
    {
        for (int k = 2; k < 8; ++k)
        {
            // The 3 rounds to nearest. With ends 255 and 0, entry 2 is (6 * 255 + 3) / 7 = 219 and
            // entry 7 is (255 + 3) / 7 = 36.
            palette[k] = ((8 - k) * a0 + (k - 1) * a1 + 3) / 7;
        }
    }
    else
    {
        for (int k = 2; k < 6; ++k)
        {
            // The same with fifths: ends 0 and 255 give entry 2 as (255 + 2) / 5 = 51 and entry 5
            // as (1020 + 2) / 5 = 204.
            palette[k] = ((6 - k) * a0 + (k - 1) * a1 + 2) / 5;
        }
        palette[6] = 0;
        palette[7] = 255;
    }
}

// Sixteen indices of three bits fill these six bytes. They are joined into one number because an
// index can cross a byte border, as texel 2 does with bits 6 to 8.
std::uint64_t ReadAlphaIndices(const std::uint8_t* bytes)
{
    std::uint64_t indices = 0;
    for (int i = 0; i < 6; ++i)
    {
        // Widened before the shift, since bytes 4 and 5 move by 32 and 40 bits.
        indices |= std::uint64_t{bytes[i]} << (8 * i);
    }
    return indices;
}

void WithAlpha(std::uint32_t& texel, int alpha)
{
    texel = (texel & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
}

// The sum of squared channel differences. Alpha is left out, and the largest result, 3 * 255 * 255
// = 195075, fits an int.
int ColourDistance(std::uint32_t a, std::uint32_t b)
{
    int sum = 0;
    for (int shift : {16, 8, 0})
    {
        const int d = Channel(a, shift) - Channel(b, shift);
        sum += d * d;
    }
    return sum;
}

// The two texels furthest apart: the ends of the line a block's colours lie on when they lie on one,
// which makes blocks of one or two colours and their interpolants exact.
void PickEndpoints(const std::uint32_t texels[kBlockTexels], const bool used[kBlockTexels],
                   std::uint32_t& low, std::uint32_t& high)
{
    // Pairs with an unused texel also score -1 and so are never taken. With no used texel at all,
    // low and high keep the caller's values.
    int farthest = -1;
    for (int i = 0; i < kBlockTexels; ++i)
    {
        // Starts at i itself, so a single used texel still supplies both ends with a distance of
        // 0.
        for (int j = i; j < kBlockTexels; ++j)
        {
            const int distance = used[i] && used[j] ? ColourDistance(texels[i], texels[j]) : -1;
            if (distance > farthest)
            {
                farthest = distance;
                low = texels[i];
                high = texels[j];
            }
        }
    }
}

// Only the first `count` entries are considered, which keeps the transparent entry 3 out of a
// three-colour search. A tie goes to the lower index.
int NearestColour(std::uint32_t texel, const std::uint32_t palette[4], int count)
{
    int best = 0;
    int bestDistance = INT_MAX;
    for (int k = 0; k < count; ++k)
    {
        const int distance = ColourDistance(texel, palette[k]);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
}

// Writes the 8-byte colour part. `transparent` marks DXT1 texels that take index 3 of a three-colour
// block; without any, the block uses four colours (c0 > c1), which DXT3 and DXT5 always decode.
void EncodeColourBlock(const std::uint32_t texels[kBlockTexels], const bool transparent[kBlockTexels],
                       std::uint8_t* block)
{
    bool used[kBlockTexels];
    bool anyTransparent = false;
    bool anyUsed = false;
    for (int i = 0; i < kBlockTexels; ++i)
    {
        used[i] = !transparent[i];
        anyTransparent = anyTransparent || transparent[i];
        anyUsed = anyUsed || used[i];
    }
    // These values stand when all texels are transparent: both ends are then black and every index
    // is 3.
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (anyUsed)
    {
        PickEndpoints(texels, used, low, high);
    }
    std::uint16_t c0 = PackRgb565(high);
    std::uint16_t c1 = PackRgb565(low);
    // A block with transparent texels needs c0 <= c1 to decode with three colours; one without
    // needs c0 > c1 for four. The ends are chosen without regard to order, so swapping them is
    // harmless.
    if (anyTransparent ? c0 > c1 : c0 < c1)
    {
        std::swap(c0, c1);
    }
    // Equal ends also land here in a block without transparent texels. Its first three entries are
    // then the same colour, and leaving out entry 3 keeps DXT1 from decoding a texel as
    // transparent.
    const bool threeColour = c0 <= c1;
    std::uint32_t palette[4];
    // Built from the packed colours, not the original texels, so that indices are chosen against
    // what the decoder will see.
    BuildColourPalette(c0, c1, true, palette);
    std::uint32_t indices = 0;
    for (int i = 0; i < kBlockTexels; ++i)
    {
        const int index = transparent[i] ? 3 : NearestColour(texels[i], palette, threeColour ? 3 : 4);
        indices |= static_cast<std::uint32_t>(index) << (2 * i);
    }
    WriteU16(block, c0);
    WriteU16(block + 2, c1);
    WriteU32(block + 4, indices);
}

// For formats that store alpha in a part of their own: no texel counts as transparent, whatever
// its alpha.
void EncodeOpaqueColourBlock(const std::uint32_t texels[kBlockTexels], std::uint8_t* block)
{
    const bool none[kBlockTexels] = {};
    EncodeColourBlock(texels, none, block);
}

} // namespace

// Scales each channel to 5 or 6 bits, rounded to nearest, and drops alpha. A red of 128 becomes
// (128 * 31 + 127) / 255 = 16.
std::uint16_t PackRgb565(std::uint32_t argb)
{
    const int r = (Channel(argb, 16) * 31 + 127) / 255;
    const int g = (Channel(argb, 8) * 63 + 127) / 255;
    const int b = (Channel(argb, 0) * 31 + 127) / 255;
    return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
}

std::uint32_t ExpandRgb565(std::uint16_t rgb565)
{
    const int r = (rgb565 >> 11) & 31;
    const int g = (rgb565 >> 5) & 63;
    const int b = rgb565 & 31;
    // The top bits are repeated in the freed low bits so that the full range is reached: 31
    // becomes 248 | 7 = 255, where a plain shift would stop at 248. Likewise 16 becomes 128 | 4 =
    // 132.
    return MakeArgb(255, (r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

void DecodeDxt1Block(const std::uint8_t* block, std::uint32_t texels[kBlockTexels])
{
    DecodeColourBlock(block, true, texels);
}

void DecodeDxt3Block(const std::uint8_t* block, std::uint32_t texels[kBlockTexels])
{
    // The colours come from the second half of the block and have to be decoded first, since the
    // loop below replaces the alpha of 255 they carry.
    DecodeColourBlock(block + 8, false, texels);
    for (int i = 0; i < kBlockTexels; ++i)
    {
        // Two texels share a byte, the even one in the low four bits. Multiplying by 17 spreads
        // 0..15 evenly over 0..255.
        const int nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
        WithAlpha(texels[i], nibble * 17);
    }
}

void DecodeDxt5Block(const std::uint8_t* block, std::uint32_t texels[kBlockTexels])
{
    // The block holds two alpha ends, six bytes of alpha indices, two colours and four bytes of
    // colour indices, in that order.
    int alphas[8];
    BuildAlphaPalette(block[0], block[1], alphas);
    std::uint32_t colours[4];
    BuildColourPalette(ReadU16(block + 8), ReadU16(block + 10), false, colours);
    const std::uint64_t alphaIndices = ReadAlphaIndices(block + 2);
    const std::uint32_t colourIndices = ReadU32(block + 12);
    // Colour and alpha in one pass over the texels.
    for (int i = 0; i < kBlockTexels; ++i)
    {
        const std::uint32_t alpha = static_cast<std::uint32_t>(alphas[(alphaIndices >> (3 * i)) & 7u]);
        texels[i] = (colours[(colourIndices >> (2 * i)) & 3u] & 0x00FFFFFFu) | (alpha << 24);
    }
}

// Looks only at alphas that texels actually select, so a block with ends 255 and 0 whose texels
// all use index 1 gives 0. The colour half is not read.
std::uint8_t LargestDxt5Alpha(const std::uint8_t* block)
{
    int alphas[8];
    BuildAlphaPalette(block[0], block[1], alphas);
    const std::uint64_t indices = ReadAlphaIndices(block + 2);
    int largest = 0;
    for (int i = 0; i < kBlockTexels; ++i)
        largest = std::max(largest, alphas[(indices >> (3 * i)) & 7u]);
    return static_cast<std::uint8_t>(largest);
}

void EncodeDxt1Block(const std::uint32_t texels[kBlockTexels], std::uint8_t* block)
{
    bool transparent[kBlockTexels];
    for (int i = 0; i < kBlockTexels; ++i)
    {
        // DXT1 can only keep or drop a texel, so alpha is cut at the middle: 127 becomes
        // transparent and 128 opaque.
        transparent[i] = (texels[i] >> 24) < 128u;
    }
    EncodeColourBlock(texels, transparent, block);
}

void EncodeDxt3Block(const std::uint32_t texels[kBlockTexels], std::uint8_t* block)
{
    for (int i = 0; i < kBlockTexels; i += 2)
    {
        // Rounded to the nearest of 16 levels: 128 becomes (1920 + 127) / 255 = 8, which decodes
        // as 8 * 17 = 136.
        const int first = (Channel(texels[i], 24) * 15 + 127) / 255;
        const int second = (Channel(texels[i + 1], 24) * 15 + 127) / 255;
        block[i / 2] = static_cast<std::uint8_t>(first | (second << 4));
    }
    EncodeOpaqueColourBlock(texels, block + 8);
}

void EncodeDxt5Block(const std::uint32_t texels[kBlockTexels], std::uint8_t* block)
{
    int lowest = 255;
    int highest = 0;
    for (int i = 0; i < kBlockTexels; ++i)
    {
        lowest = std::min(lowest, Channel(texels[i], 24));
        highest = std::max(highest, Channel(texels[i], 24));
    }
    int palette[8];
    // The highest alpha goes first, which selects the palette with six values in between. If all
    // alphas are equal the other palette results, but entry 0 is then exact.
    BuildAlphaPalette(highest, lowest, palette);
    std::uint64_t indices = 0;
    for (int i = 0; i < kBlockTexels; ++i)
    {
        int best = 0;
        for (int k = 1; k < 8; ++k)
        {
            const int alpha = Channel(texels[i], 24);
            // The strict comparison keeps the lower index on a tie, so a block of one alpha gets
            // index 0 throughout.
            if (std::abs(palette[k] - alpha) < std::abs(palette[best] - alpha))
            {
                best = k;
            }
        }
        indices |= static_cast<std::uint64_t>(best) << (3 * i);
    }
    block[0] = static_cast<std::uint8_t>(highest);
    block[1] = static_cast<std::uint8_t>(lowest);
    for (int i = 0; i < 6; ++i)
    {
        block[2 + i] = static_cast<std::uint8_t>(indices >> (8 * i));
    }
    EncodeOpaqueColourBlock(texels, block + 8);
}

namespace
{
// The block decoder is a template argument, so that it is inlined into the walk over the blocks.
template <void (*Decode)(const std::uint8_t*, std::uint32_t*), std::size_t BlockBytes>
void DecodeBlockRows(const std::uint8_t* blocks, std::size_t blockRowPitch, unsigned width, unsigned height,
                     std::uint32_t* argb, std::size_t texelRowPitch)
{
    // The block pitch counts bytes while the texel pitch counts texels. A partly covered block
    // still gets its turn: a width of 10 takes three blocks, the last supplying 2 columns. A zero
    // width or height writes nothing.
    for (unsigned by = 0; by * 4 < height; ++by)
    {
        const std::uint8_t* row = blocks + std::size_t{by} * blockRowPitch;
        std::uint32_t* out = argb + std::size_t{by} * 4 * texelRowPitch;
        const unsigned rows = std::min(4u, height - by * 4);
        for (unsigned bx = 0; bx * 4 < width; ++bx)
        {
            // Decoded into a local block first, because at the right and bottom edges the full 4
            // by 4 texels would run past the picture.
            std::uint32_t texels[kBlockTexels];
            Decode(row + bx * BlockBytes, texels);
            const unsigned columns = std::min(4u, width - bx * 4);
            if (columns == 4 && rows == 4)
            {
                // Whole blocks, the common case, copy rows of a size known here.
                for (unsigned y = 0; y < 4; ++y)
                    std::memcpy(out + y * texelRowPitch + bx * 4, texels + y * 4, 4 * sizeof(std::uint32_t));
                continue;
            }
            for (unsigned y = 0; y < rows; ++y)
                std::memcpy(out + y * texelRowPitch + bx * 4, texels + y * 4,
                            columns * sizeof(std::uint32_t));
        }
    }
}
} // namespace

// Returns false for any other format and leaves the output untouched. The caller provides room for
// `height` rows at the given texel pitch.
bool DecodeDxtBlocks(D3DFORMAT format, const std::uint8_t* blocks, std::size_t blockRowPitch, unsigned width,
                     unsigned height, std::uint32_t* argb, std::size_t texelRowPitch)
{
    switch (format)
    {
    case D3DFMT_DXT1:
        DecodeBlockRows<DecodeDxt1Block, kDxt1BlockBytes>(blocks, blockRowPitch, width, height, argb,
                                                          texelRowPitch);
        return true;
    // DXT2 shares the block layout of DXT3, and DXT4 that of DXT5. They differ in having colours
    // premultiplied by alpha, which is passed through as stored.
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        DecodeBlockRows<DecodeDxt3Block, kDxt5BlockBytes>(blocks, blockRowPitch, width, height, argb,
                                                          texelRowPitch);
        return true;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        DecodeBlockRows<DecodeDxt5Block, kDxt5BlockBytes>(blocks, blockRowPitch, width, height, argb,
                                                          texelRowPitch);
        return true;
    default:
        return false;
    }
}

} // namespace d3d9dxt
