#pragma once

// Glyphs the font files do not take from a typeface: the controller buttons the string banks name
// (a disc with the button's letter cut out) and the hollow box drawn for characters a font lacks.

#include "tools/fontbake/GlyphRaster.h"

#include <cstdint>

namespace fontbake
{

// The button glyph for U+2562 .. U+256D at the rasterizer's size, its letter taken from the face.
bool MakeButtonGlyph(const CGlyphRasterizer& face, std::uint32_t codePoint, TGlyphBitmap* pOut);
// A hollow box about as tall as a capital letter.
TGlyphBitmap MakeMissingGlyphBox(const CGlyphRasterizer& face, int pixelSize);

} // namespace fontbake
