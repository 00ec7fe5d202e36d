#pragma once

// How each pixel format the codecs handle lies in memory, and the sizes of the levels of a texture:
// rows of pixels for the plain formats, rows of 4 x 4 blocks for DXT1..5. Sizes are computed in 64 bits
// so that a hostile header cannot wrap them.

#include "platform/d3d9/D3D9Formats.h"

#include <cstdint>

namespace d3dxtex
{

// Beyond these a texture is refused before anything is allocated for it.
inline constexpr UINT kMaxTextureDimension = 16384;
inline constexpr std::uint64_t kMaxTextureBytes = 256ull * 1024 * 1024;

struct FormatLayout
{
    D3DFORMAT format;
    UINT blockBytes; // bytes of one pixel, or of one 4 x 4 block
    UINT blockSize;  // 1, or 4 for the block-compressed formats
};

// Null for a format the codecs do not know.
const FormatLayout* FindFormatLayout(D3DFORMAT format);

bool IsBlockCompressed(D3DFORMAT format);

struct LevelSize
{
    std::uint64_t rowPitch;   // bytes of one row of pixels, or of blocks
    std::uint64_t rowCount;   // rows of pixels, or of blocks, in one slice
    std::uint64_t slicePitch; // rowPitch * rowCount
    std::uint64_t totalBytes; // slicePitch * depth
};

LevelSize ComputeLevelSize(const FormatLayout& layout, UINT width, UINT height, UINT depth);

} // namespace d3dxtex
