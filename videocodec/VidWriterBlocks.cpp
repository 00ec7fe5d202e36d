/*
 * Turns planes of samples into a compressed coefficient stream and can rebuild a block for
 * comparison. VidCutBlocks makes records of samples, VidForwardTransform overwrites those samples
 * with quantised zigzag coefficients, and VidPackCoefficients serialises the records, so the three
 * must run in that order. VidCompressPacked then deflates the bytes. VidReferenceReconstruct goes
 * the other way with integer arithmetic, in a row pass followed by a column pass.
 */
#include "videocodec/VidWriterBlocks.h"

#include "videocodec/VidFormat.h"
#include "videocodec/VidInflate.h"
#include "videocodec/VidMatrix.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Both matrices are built once and kept, because VidForwardTransform needs them for each block.
struct TBasis
{
    TVidMatrixF forward;
    TVidMatrixF transposed;
    TBasis()
    {
        VidDctBasis(forward, 0);
        VidDctBasis(transposed, 1);
    }
};

const TBasis& Basis()
{
    static const TBasis basis;
    return basis;
}

// kW1 to kW7 are 2048 x sqrt(2) x cos(k x pi / 16) rounded, and kR2 is 256 / sqrt(2) rounded.
constexpr int kW1 = 2841, kW2 = 2676, kW3 = 2408, kW5 = 1609, kW6 = 1108, kW7 = 565, kR2 = 181;

// One row in place. Inputs are raised by 11 bits and results lowered by 8, so the output keeps 3
// fractional bits for the column pass. A row holding only b[0] = 10 gives (20480 + 128) >> 8 = 80
// in all eight places.
void ChenWangRow(std::int32_t* b)
{
    std::int32_t x0 = (b[0] << 11) + 128, x1 = b[4] << 11, x2 = b[6], x3 = b[2], x4 = b[1], x5 = b[7],
                 x6 = b[5], x7 = b[3], x8;
    x8 = kW7 * (x4 + x5);
    x4 = x8 + (kW1 - kW7) * x4;
    x5 = x8 - (kW1 + kW7) * x5;
    x8 = kW3 * (x6 + x7);
    x6 = x8 - (kW3 - kW5) * x6;
    x7 = x8 - (kW3 + kW5) * x7;
    x8 = x0 + x1;
    x0 -= x1;
    x1 = kW6 * (x3 + x2);
    x2 = x1 - (kW2 + kW6) * x2;
    x3 = x1 + (kW2 - kW6) * x3;
    x1 = x4 + x6;
    x4 -= x6;
    x6 = x5 + x7;
    x5 -= x7;
    x7 = x8 + x3;
    x8 -= x3;
    x3 = x0 + x2;
    x0 -= x2;
    x2 = (kR2 * (x4 + x5) + 128) >> 8;
    x4 = (kR2 * (x4 - x5) + 128) >> 8;
    b[0] = (x7 + x1) >> 8;
    b[1] = (x3 + x2) >> 8;
    b[2] = (x0 + x4) >> 8;
    b[3] = (x8 + x6) >> 8;
    b[4] = (x8 - x6) >> 8;
    b[5] = (x0 - x4) >> 8;
    b[6] = (x3 - x2) >> 8;
    b[7] = (x7 - x1) >> 8;
}

// One column in place, stepping 8 entries at a time, on the row pass's output. The 3 bits dropped
// after each multiplication bring the products to the scale of the << 8 terms. 8192 is half of 1
// << 14 and rounds the result: a column holding only 80 gives (20480 + 8192) >> 14 = 1, the
// rounded 10 / 8.
void ChenWangColumn(std::int32_t* b)
{
    std::int32_t x0 = (b[0] << 8) + 8192, x1 = b[32] << 8, x2 = b[48], x3 = b[16], x4 = b[8], x5 = b[56],
                 x6 = b[40], x7 = b[24], x8;
    x8 = kW7 * (x4 + x5) + 4;
    x4 = (x8 + (kW1 - kW7) * x4) >> 3;
    x5 = (x8 - (kW1 + kW7) * x5) >> 3;
    x8 = kW3 * (x6 + x7) + 4;
    x6 = (x8 - (kW3 - kW5) * x6) >> 3;
    x7 = (x8 - (kW3 + kW5) * x7) >> 3;
    x8 = x0 + x1;
    x0 -= x1;
    x1 = kW6 * (x3 + x2) + 4;
    x2 = (x1 - (kW2 + kW6) * x2) >> 3;
    x3 = (x1 + (kW2 - kW6) * x3) >> 3;
    x1 = x4 + x6;
    x4 -= x6;
    x6 = x5 + x7;
    x5 -= x7;
    x7 = x8 + x3;
    x8 -= x3;
    x3 = x0 + x2;
    x0 -= x2;
    x2 = (kR2 * (x4 + x5) + 128) >> 8;
    x4 = (kR2 * (x4 - x5) + 128) >> 8;
    b[0] = (x7 + x1) >> 14;
    b[8] = (x3 + x2) >> 14;
    b[16] = (x0 + x4) >> 14;
    b[24] = (x8 + x6) >> 14;
    b[32] = (x8 - x6) >> 14;
    b[40] = (x0 - x4) >> 14;
    b[48] = (x3 - x2) >> 14;
    b[56] = (x7 - x1) >> 14;
}
} // namespace

void VidCutBlocks(const TVidPlane* plane, int planeIndex, const std::uint8_t* skipBitmap,
                  std::vector<TVidWriterBlock>& out)
{
    const std::uint32_t width = plane->nWidth;
    const std::uint32_t across = width / 8;
    // Only whole blocks count, so columns or rows beyond a multiple of 8 are not cut. The width
    // also serves as the pitch, so the plane must have one byte per pixel.
    const std::uint32_t total = across * (plane->nHeight / 8u);
    for (std::uint32_t b = 0; b < total; ++b)
    {
        // Block 10 is governed by bit 2 of byte 1.
        if (skipBitmap && ((skipBitmap[b / 8] >> (b % 8)) & 1))
            continue;
        TVidWriterBlock block{};
        block.nX = static_cast<std::int32_t>((b % across) * 8);
        block.nY = static_cast<std::int32_t>((b / across) * 8);
        block.nPlane = planeIndex;
        for (int row = 0; row < 8; ++row)
            for (int c = 0; c < 8; ++c)
                block.Values[row * 8 + c] =
                    plane->pData[(static_cast<std::uint32_t>(block.nY) + row) * width + block.nX + c];
        out.push_back(block);
    }
}

void VidForwardTransform(TVidWriterBlock& block, const std::uint16_t quant[64])
{
    TVidMatrixI samples;
    // Centring on zero makes a flat block of 128 transform to all zeros, which leaves nCount at 0.
    for (int i = 0; i < 64; ++i)
        samples.v[i] = block.Values[i] - 128;
    TVidMatrixI columns;
    TVidMatrixI coefficients;
    VidMatProduct(columns, Basis().forward, samples);
    VidMatProduct(coefficients, columns, Basis().transposed);
    TVidMatrixI table;
    for (int i = 0; i < 64; ++i)
        table.v[i] = quant[i];
    VidMatDivideElements(coefficients, table);
    block.nCount = 0;
    for (int k = 0; k < 64; ++k)
    {
        block.Values[k] = coefficients.v[zvd::kZigzag[k]];
        // The last non-zero position wins: values at k = 0 and k = 5 give nCount 6, and the zeros
        // between them are still stored.
        if (block.Values[k] != 0)
            block.nCount = k + 1;
    }
}

void VidReferenceReconstruct(const std::int32_t zigzag[64], const std::uint16_t quant[64],
                             std::uint8_t out[64])
{
    std::int32_t b[64] = {};
    // The quantisation table is in raster order, so the zigzag map picks both the destination and
    // the divisor to undo.
    for (int k = 0; k < 64; ++k)
        b[zvd::kZigzag[k]] = zigzag[k] * quant[zvd::kZigzag[k]];
    for (int row = 0; row < 8; ++row)
        ChenWangRow(b + row * 8);
    for (int c = 0; c < 8; ++c)
        ChenWangColumn(b + c);
    for (int i = 0; i < 64; ++i)
        out[i] = static_cast<std::uint8_t>(std::clamp(std::clamp(b[i], -256, 255) + 128, 0, 255));
}

void VidPackCoefficients(const std::vector<TVidWriterBlock>* planes[4], std::vector<std::uint8_t>& out)
{
    // Each position's width is settled over all planes together, so this pass must finish before
    // the first value is written.
    std::int32_t largest[64] = {};
    for (int p = 0; p < 4; ++p)
        if (planes[p])
            for (const TVidWriterBlock& block : *planes[p])
                for (int k = 0; k < block.nCount; ++k)
                    largest[k] = std::max(largest[k], std::abs(block.Values[k]));
    const std::size_t start = out.size();
    out.resize(start + 64);
    for (int k = 0; k < 64; ++k)
        out[start + k] = largest[k] < 128 ? 1 : 0;
    for (int p = 0; p < 4; ++p)
    {
        if (!planes[p])
            continue;
        for (const TVidWriterBlock& block : *planes[p])
        {
            out.push_back(static_cast<std::uint8_t>(block.nCount));
            for (int k = 0; k < block.nCount; ++k)
            {
                // The low byte of the two's complement value comes first. A one-byte -3 is stored
                // as 253, which VidSignedByteTable maps back to -3.
                const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(block.Values[k]));
                out.push_back(static_cast<std::uint8_t>(value & 0xFF));
                if (largest[k] >= 128)
                    out.push_back(static_cast<std::uint8_t>(value >> 8));
            }
        }
    }
}

bool VidCompressPacked(const std::vector<std::uint8_t>& packed, int level, std::vector<std::uint8_t>& out,
                       std::uint32_t* largest)
{
    const auto length = static_cast<std::uint32_t>(packed.size());
    out.resize(VidDeflateBound(length));
    std::uint32_t produced = 0;
    if (!VidDeflate(packed.data(), length, out.data(), static_cast<std::uint32_t>(out.size()), &produced,
                    level))
        return false;
    out.resize(produced);
    // Records the length before compression, and only after success.
    if (largest)
        *largest = std::max(*largest, length);
    return true;
}

std::uint32_t VidMaxChunkFromOffsets(const std::uint32_t* offsets, std::uint32_t count, std::uint32_t end)
{
    std::uint32_t largest = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // Offsets must ascend and not pass `end`, because the subtraction is unsigned. Offsets
        // 100, 160 and 400 with end 450 give 60, 240 and 50, so the result is 240. No offsets give
        // 0.
        const std::uint32_t next = i + 1 < count ? offsets[i + 1] : end;
        largest = std::max(largest, next - offsets[i]);
    }
    return largest;
}

std::uint32_t VidBitsNeeded(std::uint32_t value)
{
    std::uint32_t bits = 1;
    // The test against 32 comes first because shifting a 32-bit value by 32 is undefined. The
    // value 5 needs 3 bits.
    while (bits < 32 && (value >> bits) != 0)
        ++bits;
    return bits;
}
