#pragma once

// Dequantisation and the 8x8 inverse DCT of the decoder: the integer transform of the AP-922 family
// with four extra accumulator bits, in SSE2 and as a scalar twin that gives the same bits. A block is
// 64 signed 16-bit coefficients in raster order (16-byte aligned for the SSE2 form); the results are
// level-shifted by 128 and not clamped (they lie in -896..1151).

#include <cstdint>

// Row tables of the transform, one per row pair (rows 0/4, 1/7, 2/6, 3/5), 32 constants each.
extern const std::int16_t kVidIdctRowTables[4][32];

// Multiplies every coefficient by the table (keeping the low 16 bits), transforms and adds 128.
void VidIdctBlockSse2(std::int16_t* block, const std::uint16_t* quant);
void VidIdctBlockScalar(std::int16_t* block, const std::uint16_t* quant);

// The same for `count` consecutive blocks.
void VidIdctBlocksSse2(std::int16_t* blocks, std::uint32_t count, const std::uint16_t* quant);
void VidIdctBlocksScalar(std::int16_t* blocks, std::uint32_t count, const std::uint16_t* quant);

// Writes a transformed block clamped to 0..255 as 8 rows of 8 bytes at `pixels` (SSE2 packing; the
// scalar placement goes through the clamp table and gives the same bytes).
void VidStoreBlockSse2(const std::int16_t* block, std::uint8_t* pixels, std::uint32_t pitch);
void VidStoreBlockScalar(const std::int16_t* block, std::uint8_t* pixels, std::uint32_t pitch);
