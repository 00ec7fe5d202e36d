/*
 * Rasterises the characters of one font face into tightly packed coverage bitmaps and reports
 * kerning and line metrics in whole pixels. The constructor stores the face only after it has been
 * opened and sized, so a null m_pFace marks any failure and makes the queries answer false or 0.
 * The const methods still share state: rendering replaces the face's glyph slot and can change its
 * pixel size, and the metrics are read at whatever size is current.
 */
#include "tools/fontbake/GlyphRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace fontbake
{
namespace
{
FT_Face Face(void* pFace)
{
    return static_cast<FT_Face>(pFace);
}

int WholePixels(FT_Pos value)
{
    // FreeType positions count 64ths of a pixel, so adding 32 rounds to the nearest: 95 gives 1,
    // 96 gives 2.
    return static_cast<int>((value + 32) >> 6);
}

bool CopyBitmap(FT_GlyphSlot slot, TGlyphBitmap* pOut)
{
    const FT_Bitmap& bitmap = slot->bitmap;
    // A glyph without ink, such as a space, has no rows; it passes in any pixel mode and keeps its
    // advance.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows != 0)
        return false;
    pOut->width = static_cast<int>(bitmap.width);
    pOut->height = static_cast<int>(bitmap.rows);
    pOut->left = slot->bitmap_left;
    pOut->top = slot->bitmap_top;
    pOut->advance = WholePixels(slot->advance.x);
    pOut->coverage.assign(static_cast<std::size_t>(pOut->width) * static_cast<std::size_t>(pOut->height), 0);
    for (int y = 0; y < pOut->height; ++y)
    {
        // Rows in FreeType's buffer lie pitch bytes apart, which can exceed the width, so they are
        // copied one by one.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + pOut->width,
                  pOut->coverage.begin() + static_cast<std::ptrdiff_t>(y) * pOut->width);
    }
    return true;
}
} // namespace

CGlyphRasterizer::CGlyphRasterizer(const std::string& fontFile, int pixelSize) : m_nPixelSize(pixelSize)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        m_Error = "FreeType cannot start";
        return;
    }
    // Stored before the face is opened, so that the destructor frees the library after either
    // later failure.
    m_pLibrary = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0)
    {
        m_Error = "cannot open " + fontFile;
        return;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
    {
        // The face is not in m_pFace yet, so the destructor would not release it.
        FT_Done_Face(face);
        m_Error = "cannot size " + fontFile;
        return;
    }
    m_pFace = face;
}

CGlyphRasterizer::~CGlyphRasterizer()
{
    // The face goes first, because closing the library destroys its faces too.
    if (m_pFace)
        FT_Done_Face(Face(m_pFace));
    if (m_pLibrary)
        FT_Done_FreeType(static_cast<FT_Library>(m_pLibrary));
}

bool CGlyphRasterizer::HasGlyph(std::uint32_t codePoint) const
{
    // Index 0 is the font's missing-glyph shape, so it counts as absent.
    return m_pFace && FT_Get_Char_Index(Face(m_pFace), codePoint) != 0;
}

bool CGlyphRasterizer::Render(std::uint32_t codePoint, TGlyphBitmap* pOut) const
{
    if (!HasGlyph(codePoint))
        return false;
    FT_Face face = Face(m_pFace);
    // RenderFitted changes the size of the same face, so it is set again here.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(m_nPixelSize));
    if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
        return false;
    return CopyBitmap(face->glyph, pOut);
}

bool CGlyphRasterizer::RenderFitted(std::uint32_t codePoint, int boxWidth, int boxHeight,
                                    TGlyphBitmap* pOut) const
{
    if (!HasGlyph(codePoint))
        return false;
    FT_Face face = Face(m_pFace);
    // Measure the ink at a large size, then scale the size so the ink fits the box.
    constexpr int kProbe = 256;
    FT_Set_Pixel_Sizes(face, 0, kProbe);
    if (FT_Load_Char(face, codePoint, FT_LOAD_NO_HINTING) != 0)
        return false;
    const double inkWidth = static_cast<double>(face->glyph->metrics.width) / 64.0;
    const double inkHeight = static_cast<double>(face->glyph->metrics.height) / 64.0;
    if (inkWidth <= 0.0 || inkHeight <= 0.0)
        return false;
    // The tighter side decides. Ink of 128 x 160 in a 40 x 41 box gives min(0.3125, 0.25625), so
    // 65.6, cut down to size 65.
    const double scale = std::min(boxWidth / inkWidth, boxHeight / inkHeight);
    const auto size = static_cast<FT_UInt>(std::max(1.0, kProbe * scale));
    FT_Set_Pixel_Sizes(face, 0, size);
    const bool ok = FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0 &&
                    CopyBitmap(face->glyph, pOut);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(m_nPixelSize));
    return ok;
}

int CGlyphRasterizer::Kerning(std::uint32_t first, std::uint32_t second) const
{
    FT_Face face = Face(m_pFace);
    if (!face || !FT_HAS_KERNING(face))
        return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, first), FT_Get_Char_Index(face, second),
                       FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    return WholePixels(delta.x);
}

int CGlyphRasterizer::Ascender() const
{
    return m_pFace ? WholePixels(Face(m_pFace)->size->metrics.ascender) : 0;
}

int CGlyphRasterizer::Descender() const
{
    // FreeType gives depths below the baseline as negative: -320 becomes -5, returned as 5.
    return m_pFace ? -WholePixels(Face(m_pFace)->size->metrics.descender) : 0;
}

int CGlyphRasterizer::LineHeight() const
{
    return m_pFace ? WholePixels(Face(m_pFace)->size->metrics.height) : 0;
}

} // namespace fontbake
