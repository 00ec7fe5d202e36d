/*
 * Makes the picture in two passes. SolidPixels turns the outlines, in level units with y up, into
 * one flag per pixel, using each outline's direction to tell which side is solid; PaintPicture
 * then picks every colour from those flags and the pixel's position. Neighbouring flags are read
 * through CSolidView, and the stone's texture comes from hashes of the position, so the same
 * outlines and colours give the same picture each time.
 */
#include "tools/mapart/MapArtPainter.h"

#include <algorithm>
#include <cmath>

namespace mapart
{

namespace
{

// The lit band's depth below an edge that faces up, and the rim's width along the other edges.
constexpr int kLitDepth = 8;
constexpr int kRimWidth = 3;
// Stone texture: cells of this many pixels, and how far a cell's and a pixel's shade stray.
constexpr int kCellSize = 24;
constexpr int kCellShade = 14;
constexpr int kPixelShade = 6;

// Shoelace sum, positive for an outline running counter-clockwise with y up: (0,0) (2,0) (2,2)
// (0,2) (0,0) gives 4, the reverse order -4. The closing segment is counted only because the first
// point is repeated at the end.
float SignedArea(const TOutline& outline)
{
    double area = 0.0;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        area +=
            double(outline[i].x) * double(outline[i + 1].y) - double(outline[i + 1].x) * double(outline[i].y);
    return static_cast<float>(area * 0.5);
}

// The pixels of one row whose centres lie inside the outline (even-odd), marked in `inside`.
void MarkRowInside(const TOutline& outline, float fLevelY, std::vector<std::uint8_t>& inside)
{
    std::vector<float> crossings;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
    {
        const TPoint& a = outline[i];
        const TPoint& b = outline[i + 1];
        // Comparing both ends with the same strict test counts a corner lying exactly on the level
        // once for an outline passing through it. It also leaves out level segments, so the
        // division below never meets a zero height.
        if ((a.y > fLevelY) != (b.y > fLevelY))
            crossings.push_back(a.x + (fLevelY - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    // Crossings are found in outline order; sorted from left to right, each pair bounds one inside
    // stretch.
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
    {
        // Pixel c's centre is at c + 0.5.
        const float fFirst = std::ceil(crossings[k] - 0.5f);
        const float fEnd = std::ceil(crossings[k + 1] - 0.5f);
        // Clamped while still float, as converting a float beyond the range of int is undefined.
        // Crossings at 200 and 800 give 200 and 800 here and mark pixels 200 to 799, so shapes
        // that touch share no pixel.
        const int nFirst = static_cast<int>(std::clamp(fFirst, 0.0f, float(kPictureWidth)));
        const int nEnd = static_cast<int>(std::clamp(fEnd, 0.0f, float(kPictureWidth)));
        for (int c = nFirst; c < nEnd; ++c)
            inside[static_cast<std::size_t>(c)] = 1;
    }
}

// Unsigned arithmetic wraps by definition, so the result is repeatable. The salt keeps the cell
// pattern and the pixel pattern apart where their coordinates are equal.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t salt)
{
    std::uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// -range .. range from a hash.
int Spread(std::uint32_t h, int range)
{
    // For range 14 the remainder by 29 is 0 .. 28, which becomes -14 .. 14.
    return static_cast<int>(h % static_cast<std::uint32_t>(2 * range + 1)) - range;
}

// Alpha is carried over unchanged. Each colour channel is clamped on its own, since an overflow
// would spill into its neighbour.
std::uint32_t Shade(std::uint32_t argb, int delta)
{
    std::uint32_t out = argb & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const int channel = static_cast<int>((argb >> shift) & 0xFFu) + delta;
        out |= static_cast<std::uint32_t>(std::clamp(channel, 0, 255)) << shift;
    }
    return out;
}

// t = 0 gives a, t = 1 gives b.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, float t)
{
    // Alpha is mixed as well. Nothing is clamped, so t has to stay within 0 .. 1.
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8)
    {
        const float ca = float((a >> shift) & 0xFFu);
        const float cb = float((b >> shift) & 0xFFu);
        out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// Keeps a reference to the flags, not a copy, so the vector must outlive the view.
class CSolidView
{
public:
    explicit CSolidView(const std::vector<std::uint8_t>& solid) : m_Solid(solid) {}
    // Pixels off the picture count as solid, so the picture's border is no edge.
    bool IsSolid(int c, int r) const
    {
        if (c < 0 || r < 0 || c >= int(kPictureWidth) || r >= int(kPictureHeight))
            return true;
        return m_Solid[std::size_t(r) * kPictureWidth + std::size_t(c)] != 0;
    }
    // How many rows up the first open pixel is (1 .. limit), or 0 when there is none so near.
    int OpenAbove(int c, int r, int limit) const
    {
        for (int d = 1; d <= limit; ++d)
        {
            if (!IsSolid(c, r - d))
                return d;
        }
        return 0;
    }
    // Looks left, right and down only; the side above belongs to OpenAbove, which StonePixel asks
    // first.
    bool OpenNear(int c, int r, int width) const
    {
        for (int d = 1; d <= width; ++d)
        {
            if (!IsSolid(c - d, r) || !IsSolid(c + d, r) || !IsSolid(c, r + d))
                return true;
        }
        return false;
    }

private:
    const std::vector<std::uint8_t>& m_Solid;
};

std::uint32_t StonePixel(const CSolidView& view, int c, int r, const TColours& colours)
{
    // One shade for the whole cell plus a finer one for each pixel, together at most 14 + 6 = 20
    // away from the fill colour.
    const int cellShade =
        Spread(Hash(std::uint32_t(c / kCellSize), std::uint32_t(r / kCellSize), 1), kCellShade);
    const int pixelShade = Spread(Hash(std::uint32_t(c), std::uint32_t(r), 2), kPixelShade);
    const std::uint32_t stone = Shade(colours.dwFill, cellShade + pixelShade);
    // The top row has d = 1 and takes the pure edge colour; at d = 8 seven eighths are stone.
    // Being asked before the rim, the lit band wins at upper corners.
    if (const int d = view.OpenAbove(c, r, kLitDepth))
        return Mix(colours.dwLitEdge, stone, float(d - 1) / float(kLitDepth));
    if (view.OpenNear(c, r, kRimWidth))
        return colours.dwRim;
    return stone;
}

std::uint32_t OpenPixel(int c, int r, const TColours& colours)
{
    // Raising a spacing of 0 to 1 keeps the remainders below from dividing by zero.
    const unsigned spacing = std::max(colours.nGridSpacing, 1u);
    const bool onLine = unsigned(c) % spacing == 0 || unsigned(r) % spacing == 0;
    return onLine ? colours.dwGrid : 0u;
}

} // namespace

std::vector<std::uint8_t> SolidPixels(const std::vector<TOutline>& outlines)
{
    std::vector<std::uint8_t> solid(std::size_t(kPictureWidth) * kPictureHeight, 0);
    std::vector<std::uint8_t> inside(kPictureWidth);
    for (const TOutline& outline : outlines)
    {
        // With the first point repeated, a triangle already has four points. The skip matters: an
        // empty outline has area 0, would count as solid outside and would fill the whole picture.
        if (outline.size() < 4)
            continue;
        const bool solidInside = SignedArea(outline) > 0.0f;
        for (unsigned r = 0; r < kPictureHeight; ++r)
        {
            std::fill(inside.begin(), inside.end(), 0);
            // Rows run down while level units run up, so the centre of row 0 lies at 1080 - 0.5 =
            // 1079.5.
            MarkRowInside(outline, float(kPictureHeight) - (float(r) + 0.5f), inside);
            std::uint8_t* row = solid.data() + std::size_t(r) * kPictureWidth;
            // A pixel is solid where its inside flag agrees with the solid side. The results are
            // joined by OR, so what one outline made solid no later one can open again.
            for (unsigned c = 0; c < kPictureWidth; ++c)
                row[c] |= (inside[c] != 0) == solidInside ? 1 : 0;
        }
    }
    return solid;
}

std::vector<std::uint32_t> PaintPicture(const std::vector<std::uint8_t>& solid, const TColours& colours)
{
    const CSolidView view(solid);
    std::vector<std::uint32_t> texels(solid.size());
    for (int r = 0; r < int(kPictureHeight); ++r)
    {
        for (int c = 0; c < int(kPictureWidth); ++c)
        {
            texels[std::size_t(r) * kPictureWidth + std::size_t(c)] =
                view.IsSolid(c, r) ? StonePixel(view, c, r, colours) : OpenPixel(c, r, colours);
        }
    }
    return texels;
}

} // namespace mapart
