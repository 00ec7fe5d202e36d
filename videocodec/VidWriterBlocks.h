#pragma once

// The writer's block steps: cutting a plane into 8x8 block records, the forward transform with
// quantisation into zigzag order, the reference reconstruction of a block (the integer inverse DCT
// of the MPEG reference decoder), packing a frame's coefficient stream and the maximum-chunk rule.

#include "videocodec/VidDecoder.h"

#include <cstdint>
#include <vector>

// An 8x8 block of a plane and where it came from.
struct TVidWriterBlock
{
    std::int32_t Values[64];
    std::int32_t nX;
    std::int32_t nY;
    std::int32_t nPlane;
    std::int32_t nCount; // zigzag positions up to the last non-zero one
};

// Appends the plane's blocks in raster order as samples, skipping those whose bit is set in the
// bitmap (least significant bit first) when one is given.
void VidCutBlocks(const TVidPlane* plane, int planeIndex, const std::uint8_t* skipBitmap,
                  std::vector<TVidWriterBlock>& out);

// Forward transform of one block of samples in place: minus 128, C x X x C^T with each product
// rounded, divided by the quantisation table (rounded), written in zigzag order; sets nCount.
void VidForwardTransform(TVidWriterBlock& block, const std::uint16_t quant[64]);

// Reference reconstruction of a zigzag-ordered quantised block into 64 samples (raster order):
// dequantised, inverse-transformed with the Chen-Wang butterflies, rounded, plus 128, clamped.
void VidReferenceReconstruct(const std::int32_t zigzag[64], const std::uint16_t quant[64],
                             std::uint8_t out[64]);

// The coefficient stream of a frame: 64 width flags, then for each plane's blocks in order the count
// and the values (one byte where the position's largest magnitude is below 128, else two).
void VidPackCoefficients(const std::vector<TVidWriterBlock>* planes[4], std::vector<std::uint8_t>& out);

// Raw DEFLATE of a packed stream; `largest` remembers the largest packed size seen.
bool VidCompressPacked(const std::vector<std::uint8_t>& packed, int level, std::vector<std::uint8_t>& out,
                       std::uint32_t* largest);

// The format's maximum chunk from frame offsets: the largest distance between consecutive offsets, the
// last one measured to the end of the stream.
std::uint32_t VidMaxChunkFromOffsets(const std::uint32_t* offsets, std::uint32_t count, std::uint32_t end);

// Bits needed to write the value (at least 1).
std::uint32_t VidBitsNeeded(std::uint32_t value);
