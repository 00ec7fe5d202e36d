#pragma once

// Paints a map's front picture from its solid outlines: every pixel the level's collision treats as
// solid is filled (a stone texture in the fill colour), with a lit band along the edges that face up
// and a dark rim along the others; the open pixels keep the see-through grid of the old pictures, so
// the level's background shows between the solids.

#include <cstdint>
#include <vector>

namespace mapart
{

struct TPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// A closed outline in level units (y up, the picture's 1920 x 1080 pixels at scale 1), the first point
// repeated at the end. Balls collide from the left of each segment's direction turned clockwise, so
// an outline running counter-clockwise is solid inside and one running clockwise (a level boundary)
// is solid outside.
using TOutline = std::vector<TPoint>;

struct TColours
{
    // 0xAARRGGBB.
    // Mossy stone: green above red and blue below 120 throughout, so that no solid pixel takes the
    // colours of the backgrounds (blue and purple), of the grids, the lift or the Drobbles.
    std::uint32_t dwFill = 0xFF60704Fu;
    std::uint32_t dwLitEdge = 0xFFAAB973u;
    std::uint32_t dwRim = 0xFF3C4632u;
    std::uint32_t dwGrid = 0xFF60C070u;
    unsigned nGridSpacing = 120;
};

inline constexpr unsigned kPictureWidth = 1920;
inline constexpr unsigned kPictureHeight = 1080;

// Whether each pixel of the picture (top row first) is solid: its centre behind some outline.
std::vector<std::uint8_t> SolidPixels(const std::vector<TOutline>& outlines);

// The picture's texels (0xAARRGGBB, top row first) from the solid pixels.
std::vector<std::uint32_t> PaintPicture(const std::vector<std::uint8_t>& solid, const TColours& colours);

} // namespace mapart
