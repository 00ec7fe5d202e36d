#pragma once

// The block stage of a frame decode: checking the inflated coefficient stream, unpacking a plane's
// coded blocks, transforming them and placing them into the picture, the motion copies of inter
// streams and the RGBA conversion.

#include "videocodec/VidDecoder.h"

#include <cstdint>

// Reads one plane's coded blocks at a time from the inflated coefficient stream.
struct TVidCoefficientReader
{
    const std::uint8_t* pData = nullptr;
    std::uint32_t nLength = 0;
    std::uint32_t nPosition = 0;
    std::uint8_t Wide[64];       // 1 where position k is stored as one signed byte
    std::uint16_t SkipBytes[65]; // bytes taken by the values of a block with count n
};

// Takes the 64 width flags. 0 when the stream is shorter.
int VidBeginCoefficients(TVidCoefficientReader* reader, const std::uint8_t* data, std::uint32_t length);
// Walks the blocks of the given counts (luma, Cb, Cr, alpha) without storing them: 1 when every count
// is at most 64 and every value lies inside the stream.
int VidCheckCoefficients(const TVidCoefficientReader* reader, const std::uint16_t counts[4]);
// Unpacks `count` blocks into `blocks` (64 values each, raster order); the stream must have passed
// VidCheckCoefficients.
void VidUnpackBlocks(TVidCoefficientReader* reader, std::uint32_t count, std::int16_t* blocks);

// Places the decoded blocks into the plane at the blocks whose change entry is 0, in raster order.
void VidPlaceBlocks(const std::int16_t* blocks, const std::uint8_t* changeMap, TVidPlane* plane);

// Copies 8x8 blocks from `source` into `target` where the copy flag is 0, displaced by the block's
// (dx, dy) pair; the caller has checked that every source lies inside the plane.
void VidCopyBlocks(const TVidPlane* source, TVidPlane* target, const std::uint8_t* copyFlags,
                   const std::int8_t* motion);
// 1 when every block to copy reads inside a plane of that size.
int VidCopiesInside(std::uint32_t width, std::uint32_t height, const std::uint8_t* copyFlags,
                    const std::int8_t* motion);

// Converts a planar picture into 32-bit words R | G << 8 | B << 16 | A << 24 (A 255 without alpha).
void VidConvertToRgba(const TVidPicture* picture, int withAlpha, TVidPlane* rgba);
