/*
 * Draws the digit font's sheet from one typeface. MakeDigitSheet clears the sheet and takes the
 * table's entries in order, and the entry's index is also its row, so the table decides the
 * layout. For each entry DrawRow builds two coverage buffers of the size of one cell, the glyph
 * itself and the glyph grown by its outline, and combines them into the pixels of that row.
 */
#include "tools/fontbake/DigitSheet.h"

#include "powder/DigitFontTable.h"
#include "tools/fontbake/GlyphRaster.h"

#include <algorithm>

namespace fontbake
{
namespace
{
constexpr int kOutline = 3;
// The room kept on each side of a glyph: three pixels for the outline and two to spare.
constexpr int kMargin = kOutline + 2;

// The largest coverage within the outline's radius of each pixel: the glyph grown into its outline.
std::vector<std::uint8_t> Grow(const std::vector<std::uint8_t>& fill, int width, int height)
{
    std::vector<std::uint8_t> grown(fill.size(), 0);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            std::uint8_t best = 0;
            for (int dy = -kOutline; dy <= kOutline; ++dy)
            {
                for (int dx = -kOutline; dx <= kOutline; ++dx)
                {
                    const int sx = x + dx;
                    const int sy = y + dy;
                    // The squared distance keeps the outline round: an offset of (2, 2) gives 8
                    // and counts, (3, 1) gives 10 and does not. Neighbours outside the cell are
                    // skipped, so the outline is cut at the cell's edge.
                    if (dx * dx + dy * dy > kOutline * kOutline || sx < 0 || sy < 0 || sx >= width ||
                        sy >= height)
                        continue;
                    best = std::max(best, fill[static_cast<std::size_t>(sy * width + sx)]);
                }
            }
            grown[static_cast<std::size_t>(y * width + x)] = best;
        }
    }
    return grown;
}

void DrawRow(const TGlyphBitmap& glyph, int row, int rowWidth, std::vector<std::uint32_t>& pixels)
{
    // The glyph centred in its cell, with room for its outline.
    const int width = rowWidth;
    const int height = kDigitGlyphHeight;
    std::vector<std::uint8_t> fill(static_cast<std::size_t>(width * height), 0);
    // A glyph larger than its cell gets a negative offset here; the bounds test in the loop then
    // crops it on both sides.
    const int offsetX = (width - glyph.width) / 2;
    const int offsetY = (height - glyph.height) / 2;
    for (int y = 0; y < glyph.height; ++y)
    {
        for (int x = 0; x < glyph.width; ++x)
        {
            const int tx = x + offsetX;
            const int ty = y + offsetY;
            if (tx >= 0 && ty >= 0 && tx < width && ty < height)
                fill[static_cast<std::size_t>(ty * width + tx)] =
                    glyph.coverage[static_cast<std::size_t>(y * glyph.width + x)];
        }
    }
    const std::vector<std::uint8_t> outline = Grow(fill, width, height);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t alpha = outline[static_cast<std::size_t>(y * width + x)];
            if (alpha == 0)
                continue;
            // Alpha is the grown coverage and grey is the glyph's share of it. Grow counts the
            // pixel itself, so fill never exceeds alpha and grey stays within 255: fill 128 under
            // alpha 255 gives 128, and fill 0 gives the black of the outline. Pixels with no alpha
            // were skipped above, which also avoids a division by zero.
            const std::uint32_t grey = fill[static_cast<std::size_t>(y * width + x)] * 255u / alpha;
            // Needs a row width no greater than the sheet's width; what lies to the right of a
            // narrower cell stays transparent.
            pixels[static_cast<std::size_t>((row * height + y) * kDigitSheetWidth + x)] =
                (alpha << 24) | (grey << 16) | (grey << 8) | grey;
        }
    }
}
} // namespace

bool MakeDigitSheet(const std::string& faceFile, std::vector<std::uint32_t>* pPixels, std::string* pError)
{
    CGlyphRasterizer face(faceFile, kDigitGlyphHeight);
    if (!face.Ok())
    {
        *pError = face.Error();
        return false;
    }
    pPixels->assign(static_cast<std::size_t>(kDigitSheetWidth) * kDigitSheetHeight, 0u);
    for (int row = 0; row < kDigitGlyphCount; ++row)
    {
        const TDigitGlyphRow& entry = kDigitGlyphRows[row];
        TGlyphBitmap glyph;
        // The comma gets a low box, so that it is not fitted to the height of a digit. With rows
        // of 128 pixels it may be 42 high, the other characters 128 - 10 - 12 = 106.
        const int boxHeight =
            entry.character == ',' ? kDigitGlyphHeight / 3 : kDigitGlyphHeight - 2 * kMargin - 12;
        if (!face.RenderFitted(static_cast<unsigned char>(entry.character), entry.width - 2 * kMargin,
                               boxHeight, &glyph))
        {
            *pError = std::string("the digit face has no '") + entry.character + "'";
            return false;
        }
        DrawRow(glyph, row, entry.width, *pPixels);
    }
    return true;
}

} // namespace fontbake
