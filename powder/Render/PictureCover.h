#pragma once

// Where a picture drawn under an alpha test can leave a pixel: the tiles of its top level that a texel
// the test may keep reaches, at any of its mip levels, by linear filtering (one texel of its level on
// every side, and a block of the top level more). Drawing only these tiles leaves the same pixels as
// drawing the whole picture, without shading the see-through rest.

#include <cstdint>
#include <vector>

class CWGraphicsTexture;

// For each 4 x 4 block of texels, row by row, the largest alpha a texel of the block can hold.
struct TBlockAlpha
{
    unsigned nWidth = 0;
    unsigned nHeight = 0;
    unsigned nBlocksAcross = 0;
    unsigned nBlocksDown = 0;
    std::vector<std::uint8_t> largest;
};

// Texels [x0, x1) x [y0, y1) of the top level.
struct TTexelRect
{
    unsigned x0 = 0;
    unsigned y0 = 0;
    unsigned x1 = 0;
    unsigned y1 = 0;
    bool operator==(const TTexelRect&) const = default;
};

inline constexpr unsigned kCoverTileTexels = 8;

// The mip levels a cover is cut for (the lowest levels blur a picture's alpha over all of it), and the
// most texels across one pixel a draw may show of the picture to read no other level (the nearest
// level is read, so half a level is to spare).
inline constexpr unsigned kCoverLevels = 3;
inline constexpr float kCoverLargestTexelsPerPixel = 4.0f;

// The block alpha of the texture's first nLevels mip levels (or all it has), top first, read back from
// the device: A8R8G8B8 and the DXT formats; false for a format without alpha or a level it cannot read.
bool ReadBlockAlpha(CWGraphicsTexture& texture, unsigned nLevels, std::vector<TBlockAlpha>& levels);

// The block alpha of A8R8G8B8 texels (0xAARRGGBB) `nRowPitch` texels apart.
TBlockAlpha BlockAlphaOfTexels(const std::uint32_t* pTexels, unsigned nWidth, unsigned nHeight,
                               std::size_t nRowPitch);

// The covering tiles of the top level (levels[0]) as rectangles: each row of tiles a run of neighbours
// at a time, rows with the same runs joined, clipped to the picture. A texel is kept from alpha
// `nKeptAlpha` up; level k is half the size of level k - 1.
std::vector<TTexelRect> CoverRects(const std::vector<TBlockAlpha>& levels, std::uint8_t nKeptAlpha);
