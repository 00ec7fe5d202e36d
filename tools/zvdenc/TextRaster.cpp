/*
 * Loads a TrueType font and blends text into RGBA pixels. The constructor reads the whole file and
 * sets the font up; on failure the font pointer stays null, and measuring gives 0 while drawing
 * does nothing. Both operations decode the text to code points the same way and advance the pen by
 * the same rounded steps, so a measured width fits the drawn text. Neither changes a member.
 */
#include "tools/zvdenc/TextRaster.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-declarations"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace
{
// The code points of UTF-8 text; a byte that starts no valid sequence stands for itself (Latin-1).
std::vector<int> CodePoints(const std::string& text)
{
    std::vector<int> points;
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // The shift keeps only the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths
        // 2, 3 and 4. The bytes C3 A9 give 3, then (3 << 6) | 0x29 = 0xE9.
        int point = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = length > 1 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        if (length > 1 && !valid)
        {
            // Only the lead byte is consumed, so the bytes after it are examined again as possible
            // starts.
            points.push_back(lead);
            ++i;
            continue;
        }
        points.push_back(point);
        i += length;
    }
    return points;
}
} // namespace

CTextRaster::CTextRaster(const std::string& fontPath)
{
    std::ifstream file(fontPath, std::ios::binary);
    m_FontData.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    auto* font = new stbtt_fontinfo;
    // stb_truetype keeps a pointer into the font bytes rather than a copy, so m_FontData must stay
    // unchanged as long as the font is used.
    if (m_FontData.empty() ||
        !stbtt_InitFont(font, m_FontData.data(), stbtt_GetFontOffsetForIndex(m_FontData.data(), 0)))
    {
        delete font;
        return;
    }
    m_pFont = font;
}

CTextRaster::~CTextRaster()
{
    delete static_cast<stbtt_fontinfo*>(m_pFont);
}

int CTextRaster::Measure(const std::string& text, float pixelHeight) const
{
    if (!m_pFont)
        return 0;
    auto* font = static_cast<stbtt_fontinfo*>(m_pFont);
    const float scale = stbtt_ScaleForPixelHeight(font, pixelHeight);
    int width = 0;
    for (int c : CodePoints(text))
    {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(font, c, &advance, &bearing);
        // Each advance is cut to whole pixels before it is added, as in Draw: 16.25 counts as 16.
        // Summing first and rounding once would give a different width.
        width += static_cast<int>(static_cast<float>(advance) * scale);
    }
    return width;
}

void CTextRaster::Draw(std::vector<std::uint8_t>& rgba, int width, int height, const std::string& text, int x,
                       int y, float pixelHeight, const std::uint8_t colour[3]) const
{
    if (!m_pFont)
        return;
    auto* font = static_cast<stbtt_fontinfo*>(m_pFont);
    const float scale = stbtt_ScaleForPixelHeight(font, pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(font, &ascent, &descent, &gap);
    // The glyph offsets are relative to the baseline, so the caller's top edge is moved down by
    // the scaled ascent.
    const int baseline = y + static_cast<int>(static_cast<float>(ascent) * scale);
    int penX = x;
    for (int c : CodePoints(text))
    {
        int w = 0, h = 0, offsetX = 0, offsetY = 0;
        unsigned char* glyph = stbtt_GetCodepointBitmap(font, scale, scale, c, &w, &h, &offsetX, &offsetY);
        for (int gy = 0; gy < h; ++gy)
            for (int gx = 0; gx < w; ++gx)
            {
                const int px = penX + offsetX + gx, py = baseline + offsetY + gy;
                // Clipping is per pixel, so text may start or end outside the frame.
                if (px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                const int coverage = glyph[gy * w + gx];
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(py) * width + px) * 4];
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<std::uint8_t>((colour[k] * coverage + p[k] * (255 - coverage)) / 255);
                // The larger alpha wins: opaque ground stays opaque under a soft glyph edge, and
                // transparent ground takes the glyph's coverage.
                p[3] = static_cast<std::uint8_t>(std::max<int>(p[3], coverage));
            }
        stbtt_FreeBitmap(glyph, nullptr);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(font, c, &advance, &bearing);
        penX += static_cast<int>(static_cast<float>(advance) * scale);
    }
}
