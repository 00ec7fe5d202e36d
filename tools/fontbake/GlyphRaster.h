#pragma once

// FreeType over one font file at one pixel size: which characters it has, their coverage bitmaps
// with their placement and advance, the kerning of pairs and the line metrics.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fontbake
{

struct TGlyphBitmap
{
    int width = 0;
    int height = 0;
    int left = 0;                       // from the pen position to the bitmap's left edge
    int top = 0;                        // from the baseline up to the bitmap's top edge
    int advance = 0;                    // whole pixels
    std::vector<std::uint8_t> coverage; // width x height, top row first
};

class CGlyphRasterizer
{
public:
    // Opens the file; Ok() tells whether it worked (Error() says why not).
    CGlyphRasterizer(const std::string& fontFile, int pixelSize);
    ~CGlyphRasterizer();
    CGlyphRasterizer(const CGlyphRasterizer&) = delete;
    CGlyphRasterizer& operator=(const CGlyphRasterizer&) = delete;

    bool Ok() const { return m_pFace != nullptr; }
    const std::string& Error() const { return m_Error; }

    bool HasGlyph(std::uint32_t codePoint) const;
    // The rendered glyph (anti-aliased, light hinting); false when it cannot be rendered.
    bool Render(std::uint32_t codePoint, TGlyphBitmap* pOut) const;
    // The kerning of a pair in whole pixels (0 for none).
    int Kerning(std::uint32_t first, std::uint32_t second) const;
    // Whole pixels: ascender above the baseline, descender below it (positive), line height.
    int Ascender() const;
    int Descender() const;
    int LineHeight() const;
    // The bitmap of the glyph at its own ink size when scaled so its ink fits the box (keeping its
    // shape), for artwork sized by its box rather than by a font size.
    bool RenderFitted(std::uint32_t codePoint, int boxWidth, int boxHeight, TGlyphBitmap* pOut) const;

private:
    void* m_pLibrary = nullptr; // FT_Library
    void* m_pFace = nullptr;    // FT_Face
    int m_nPixelSize = 0;
    std::string m_Error;
};

} // namespace fontbake
