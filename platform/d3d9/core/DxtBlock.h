#pragma once

// One 4 x 4 block of the DXT1, DXT3 and DXT5 compressed formats, decoded to and encoded from sixteen
// A8R8G8B8 texels (0xAARRGGBB), row by row. DXT2 and DXT4 share the layouts of DXT3 and DXT5.
//
// Palette arithmetic (on colours expanded from 5:6:5 by bit replication), rounded to nearest:
//   four-colour block  c2 = (2 c0 + c1 + 1) / 3, c3 = (c0 + 2 c1 + 1) / 3
//   three-colour block c2 = (c0 + c1 + 1) / 2,   c3 = transparent black (DXT1 only, when c0 <= c1)
//   DXT5 alpha, a0 > a1: a[k] = ((8 - k) a0 + (k - 1) a1 + 3) / 7 for k = 2..7
//   DXT5 alpha, a0 <= a1: a[k] = ((6 - k) a0 + (k - 1) a1 + 2) / 5 for k = 2..5, a[6] = 0, a[7] = 255

#include "platform/d3d9/D3D9Formats.h"

#include <cstddef>
#include <cstdint>

namespace d3d9dxt
{

inline constexpr std::size_t kDxt1BlockBytes = 8;
inline constexpr std::size_t kDxt5BlockBytes = 16; // also DXT2, DXT3, DXT4
inline constexpr int kBlockTexels = 16;

void DecodeDxt1Block(const std::uint8_t* block, std::uint32_t texels[kBlockTexels]);
void DecodeDxt3Block(const std::uint8_t* block, std::uint32_t texels[kBlockTexels]);
void DecodeDxt5Block(const std::uint8_t* block, std::uint32_t texels[kBlockTexels]);

// The largest alpha any texel of a DXT5 (or DXT4) block holds, without decoding its colours.
std::uint8_t LargestDxt5Alpha(const std::uint8_t* block);

// DXT1 keeps one bit of alpha: texels with alpha below 128 become transparent black.
void EncodeDxt1Block(const std::uint32_t texels[kBlockTexels], std::uint8_t* block);
void EncodeDxt3Block(const std::uint32_t texels[kBlockTexels], std::uint8_t* block);
void EncodeDxt5Block(const std::uint32_t texels[kBlockTexels], std::uint8_t* block);

// DXT1..5: the formats DecodeDxtBlocks reads.
inline bool IsDxtFormat(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

// A rectangle of blocks of a DXT1..5 format (DXT2 and DXT4 as DXT3 and DXT5) decoded into
// `width` x `height` texels (the blocks' texels past them ignored): block rows `blockRowPitch` bytes
// apart, texel rows `texelRowPitch` texels apart. False for another format.
bool DecodeDxtBlocks(D3DFORMAT format, const std::uint8_t* blocks, std::size_t blockRowPitch, unsigned width,
                     unsigned height, std::uint32_t* argb, std::size_t texelRowPitch);

// The 5:6:5 colour stored in a block for an A8R8G8B8 colour, and back (alpha 255).
std::uint16_t PackRgb565(std::uint32_t argb);
std::uint32_t ExpandRgb565(std::uint16_t rgb565);

} // namespace d3d9dxt
