/*
 * Turns an inflated coefficient stream into 8x8 blocks and moves blocks and pixels between planes.
 * The reader is set up first, the whole stream is then checked against the block counts, and only
 * after that are blocks unpacked, since unpacking has no bounds checks of its own. Unpacking
 * advances the shared reader position, so planes must be taken in the order the check walked them.
 * Motion copies follow the same pattern, with a separate bounds test before the copy. The last
 * step combines the planes into packed 32-bit pixels.
 */
#include "videocodec/VidBlocks.h"

#include "videocodec/VidFormat.h"
#include "videocodec/VidIdct.h"
#include "videocodec/VidTables.h"

#include <cstddef>
#include <cstring>

int VidBeginCoefficients(TVidCoefficientReader* reader, const std::uint8_t* data, std::uint32_t length)
{
    if (length < zvd::kBlockValues)
        return 0;
    reader->pData = data;
    reader->nLength = length;
    reader->nPosition = zvd::kBlockValues;
    reader->SkipBytes[0] = 0;
    for (int k = 0; k < 64; ++k)
    {
        // Despite the name, Wide is 1 for the one-byte form and 0 for the two-byte form. SkipBytes
        // holds running sums: flags 1, 0, 1 give 0, 1, 3, 4, so a block with 3 values occupies 4
        // bytes after its count.
        reader->Wide[k] = data[k] != 0 ? 1 : 0;
        reader->SkipBytes[k + 1] =
            static_cast<std::uint16_t>(reader->SkipBytes[k] + (reader->Wide[k] ? 1 : 2));
    }
    return 1;
}

int VidCheckCoefficients(const TVidCoefficientReader* reader, const std::uint16_t counts[4])
{
    // Works on a copy of the position, leaving the reader at the first block for unpacking.
    std::uint32_t position = reader->nPosition;
    for (int plane = 0; plane < 4; ++plane)
        for (std::uint32_t block = 0; block < counts[plane]; ++block)
        {
            if (position >= reader->nLength)
                return 0;
            const std::uint32_t n = reader->pData[position++];
            // The count is tested first because it indexes SkipBytes. Position never exceeds the
            // length here, so the subtraction cannot wrap, whereas adding to position might.
            if (n > zvd::kBlockValues || reader->SkipBytes[n] > reader->nLength - position)
                return 0;
            position += reader->SkipBytes[n];
        }
    return 1;
}

void VidUnpackBlocks(TVidCoefficientReader* reader, std::uint32_t count, std::int16_t* blocks)
{
    const std::int16_t* signedByte = VidSignedByteTable();
    const std::uint8_t* p = reader->pData + reader->nPosition;
    for (std::uint32_t block = 0; block < count; ++block)
    {
        std::int16_t* out = blocks + block * 64;
        // Only the first n values in zigzag order are stored, so the rest must be zero; a count of
        // 0 gives an all-zero block.
        std::memset(out, 0, 64 * sizeof(std::int16_t));
        const std::uint32_t n = *p++;
        for (std::uint32_t k = 0; k < n; ++k)
        {
            if (reader->Wide[k])
                out[zvd::kZigzag[k]] = signedByte[*p++];
            else
            {
                out[zvd::kZigzag[k]] = static_cast<std::int16_t>(zvd::ReadU16(p));
                p += 2;
            }
        }
    }
    // Leaves the reader at the next plane's first block.
    reader->nPosition = static_cast<std::uint32_t>(p - reader->pData);
}

void VidPlaceBlocks(const std::int16_t* blocks, const std::uint8_t* changeMap, TVidPlane* plane)
{
    const std::uint32_t width = plane->nWidth;
    const std::uint32_t blocksAcross = width / 8;
    // Only whole blocks count, and a width below 8 gives a total of 0, so the loop never divides
    // by zero.
    const std::uint32_t total = blocksAcross * (plane->nHeight / 8u);
    for (std::uint32_t b = 0; b < total; ++b)
    {
        if (changeMap[b] != 0)
            continue;
        const std::uint32_t x = (b % blocksAcross) * 8;
        const std::uint32_t y = (b / blocksAcross) * 8;
        VidStoreBlockSse2(blocks, plane->pData + y * width + x, width);
        // Advances only for coded blocks: the input is packed without gaps, while b counts all
        // positions of the plane.
        blocks += 64;
    }
}

int VidCopiesInside(std::uint32_t width, std::uint32_t height, const std::uint8_t* copyFlags,
                    const std::int8_t* motion)
{
    const std::uint32_t blocksAcross = width / 8;
    const std::uint32_t total = blocksAcross * (height / 8);
    for (std::uint32_t b = 0; b < total; ++b)
    {
        if (copyFlags[b] != 0)
            continue;
        // Signed arithmetic lets a displacement go negative and be caught. In a plane 16 wide,
        // block 1 starts at x = 8, so dx = 1 would end at 17 and fails.
        const int x = static_cast<int>((b % blocksAcross) * 8) + motion[2 * b];
        const int y = static_cast<int>((b / blocksAcross) * 8) + motion[2 * b + 1];
        if (x < 0 || y < 0 || x + 8 > static_cast<int>(width) || y + 8 > static_cast<int>(height))
            return 0;
    }
    return 1;
}

void VidCopyBlocks(const TVidPlane* source, TVidPlane* target, const std::uint8_t* copyFlags,
                   const std::int8_t* motion)
{
    // The target's width also serves as the source's row pitch, so both planes must have the same
    // size. They must not share memory, because memcpy does not allow overlap.
    const std::uint32_t width = target->nWidth;
    const std::uint32_t blocksAcross = width / 8;
    const std::uint32_t total = blocksAcross * (target->nHeight / 8u);
    for (std::uint32_t b = 0; b < total; ++b)
    {
        if (copyFlags[b] != 0)
            continue;
        const std::uint32_t x = (b % blocksAcross) * 8;
        const std::uint32_t y = (b / blocksAcross) * 8;
        const std::ptrdiff_t sourceX = static_cast<std::ptrdiff_t>(x) + motion[2 * b];
        const std::ptrdiff_t sourceY = static_cast<std::ptrdiff_t>(y) + motion[2 * b + 1];
        const std::uint8_t* from = source->pData + sourceY * static_cast<std::ptrdiff_t>(width) + sourceX;
        std::uint8_t* to = target->pData + y * width + x;
        for (int row = 0; row < 8; ++row)
            std::memcpy(to + row * width, from + row * width, 8);
    }
}

void VidConvertToRgba(const TVidPicture* picture, int withAlpha, TVidPlane* rgba)
{
    const TVidRgbaTables& t = VidRgbaTables();
    const std::uint32_t width = picture->Luma.nWidth;
    const std::uint32_t height = picture->Luma.nHeight;
    const std::uint32_t chromaWidth = picture->Cb.nWidth;
    auto* out = reinterpret_cast<std::uint32_t*>(rgba->pData);
    // Each chroma sample covers 2x2 pixels, so an odd last row or column is left unwritten.
    for (std::uint32_t y = 0; y < (height & ~1u); ++y)
    {
        const std::uint8_t* luma = picture->Luma.pData + y * width;
        const std::uint8_t* alpha = picture->Alpha.pData + y * width;
        const std::uint8_t* cb = picture->Cb.pData + (y / 2) * chromaWidth;
        const std::uint8_t* cr = picture->Cr.pData + (y / 2) * chromaWidth;
        std::uint32_t* row = out + y * width;
        for (std::uint32_t x = 0; x < (width & ~1u); ++x)
        {
            const std::int32_t lumaTerm = t.lumaTerm[luma[x]];
            const std::uint8_t b = cb[x / 2];
            const std::uint8_t r = cr[x / 2];
            // The terms are fixed point with 15 fraction bits and are summed before the shift. The
            // sum can be negative, so the bias moves it to a valid index; the lane entries are
            // already in their channel's bits and can simply be joined.
            const std::uint32_t red = t.redLane[((lumaTerm + t.crToRed[r]) >> 15) + kRgbaLaneBias];
            const std::uint32_t green =
                t.greenLane[((lumaTerm + t.cbToGreen[b] + t.crToGreen[r]) >> 15) + kRgbaLaneBias];
            const std::uint32_t blue = t.blueLane[((lumaTerm + t.cbToBlue[b]) >> 15) + kRgbaLaneBias];
            const std::uint32_t a = withAlpha ? alpha[x] : 255u;
            row[x] = red | green | blue | (a << 24);
        }
    }
}
