/*
 * Computes glyphs in the same form as rasterised ones, coverage plus metrics, so that the baker
 * can pack and store them alike. Their sizes follow from the face's ascender and the pixel size,
 * with minimums that keep small fonts legible. A button starts as a filled disc from which the
 * letter, rendered by the same face, is then removed; the box for missing characters needs no
 * letter.
 */
#include "tools/fontbake/GlyphArt.h"

#include "coreengine/Localization/ButtonGlyphs.h"

#include <algorithm>
#include <cmath>

namespace fontbake
{
namespace
{
// Coverage of a pixel by a disc, from 4 x 4 samples.
std::uint8_t DiscCoverage(int x, int y, double centre, double radius)
{
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
    {
        for (int sx = 0; sx < 4; ++sx)
        {
            // Samples lie at 1/8, 3/8, 5/8 and 7/8 of the pixel in each direction. Eight of the
            // sixteen inside give a coverage of 127, all sixteen give 255.
            const double dx = x + (sx + 0.5) / 4.0 - centre;
            const double dy = y + (sy + 0.5) / 4.0 - centre;
            if (dx * dx + dy * dy <= radius * radius)
                ++inside;
        }
    }
    return static_cast<std::uint8_t>(inside * 255 / 16);
}
} // namespace

bool MakeButtonGlyph(const CGlyphRasterizer& face, std::uint32_t codePoint, TGlyphBitmap* pOut)
{
    const char16_t letter = ButtonCodeOfGlyph(static_cast<char16_t>(codePoint));
    if (letter == 0)
        return false;
    // With an ascender of 80 the disc is 72 across, with 6 pixels on each side and an advance of
    // 84. Its top lies 68 above the baseline, so it reaches 4 below it.
    const int diameter = std::max(6, static_cast<int>(std::lround(face.Ascender() * 0.9)));
    TGlyphBitmap disc;
    disc.width = diameter;
    disc.height = diameter;
    disc.left = std::max(1, diameter / 12);
    disc.top = static_cast<int>(std::lround(face.Ascender() * 0.85));
    disc.advance = diameter + 2 * disc.left;
    disc.coverage.resize(static_cast<std::size_t>(diameter) * static_cast<std::size_t>(diameter));
    const double radius = diameter / 2.0;
    for (int y = 0; y < diameter; ++y)
    {
        for (int x = 0; x < diameter; ++x)
            disc.coverage[static_cast<std::size_t>(y * diameter + x)] = DiscCoverage(x, y, radius, radius);
    }
    TGlyphBitmap mark;
    const int box = std::max(3, diameter * 11 / 20);
    // If the letter cannot be rendered, the plain disc is still returned as a success.
    if (face.RenderFitted(letter, box, box, &mark))
    {
        const int offsetX = (diameter - mark.width) / 2;
        const int offsetY = (diameter - mark.height) / 2;
        for (int y = 0; y < mark.height; ++y)
        {
            for (int x = 0; x < mark.width; ++x)
            {
                const int tx = x + offsetX;
                const int ty = y + offsetY;
                if (tx < 0 || ty < 0 || tx >= diameter || ty >= diameter)
                    continue;
                std::uint8_t& pixel = disc.coverage[static_cast<std::size_t>(ty * diameter + tx)];
                // Scales the disc by what the letter leaves free: full letter coverage makes the
                // pixel transparent, and 128 on a full pixel leaves 127, which keeps the cut's
                // edge smooth.
                pixel = static_cast<std::uint8_t>(
                    pixel * (255 - mark.coverage[static_cast<std::size_t>(y * mark.width + x)]) / 255);
            }
        }
    }
    *pOut = disc;
    return true;
}

TGlyphBitmap MakeMissingGlyphBox(const CGlyphRasterizer& face, int pixelSize)
{
    TGlyphBitmap box;
    // The minimum of 4 by 5 leaves a hole inside a stroke of one pixel. At size 16 the box is 8
    // wide with a stroke of 1 and an advance of 10.
    box.width = std::max(4, static_cast<int>(std::lround(pixelSize * 0.5)));
    box.height = std::max(5, static_cast<int>(std::lround(face.Ascender() * 0.75)));
    box.left = std::max(1, static_cast<int>(std::lround(pixelSize * 0.08)));
    // A top equal to the height stands the box on the baseline.
    box.top = box.height;
    box.advance = box.width + 2 * box.left;
    const int stroke = std::max(1, static_cast<int>(std::lround(pixelSize / 16.0)));
    box.coverage.assign(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height), 0);
    for (int y = 0; y < box.height; ++y)
    {
        for (int x = 0; x < box.width; ++x)
        {
            const bool edge = x < stroke || y < stroke || x >= box.width - stroke || y >= box.height - stroke;
            if (edge)
                box.coverage[static_cast<std::size_t>(y * box.width + x)] = 255;
        }
    }
    return box;
}

} // namespace fontbake
