#pragma once

// Measuring, laying out and drawing text with a bitmap font. Texts are byte ranges in the font's
// encoding (TBitmapFont::encoding); positions are pixels of the current viewport with y downwards.
// Glyphs are batched only while the font is active (between BeginFontEffect and EndFontEffect);
// measuring needs no device.

#include "coreengine/Graphics/Font/BitmapFont.h"
#include "coreengine/Graphics/Font/TextLayout.h"

#include <cstddef>
#include <cstdint>

// The font's own flags (the engine's text flags go through ConvertTextFormatFlags first).
inline constexpr unsigned kFontCentre = 0x1;           // centred horizontally
inline constexpr unsigned kFontRight = 0x2;            // right-aligned; wins over centred
inline constexpr unsigned kFontCentreVertically = 0x4; // centred vertically in the rectangle
inline constexpr unsigned kFontWordWrap = 0x10;        // words wrap within the rectangle's width
inline constexpr unsigned kFontPlain = 0x100;          // set by the drawing entry points; no meaning
inline constexpr unsigned kFontMeasureOnly = 0x400;    // lay out and measure, draw nothing

struct TTextRect
{
    float left;
    float top;
    float right;
    float bottom;
};

// Whether the transform only scales and moves (such a transform is applied to the glyphs themselves).
bool ScalesAndMovesOnly(const D3DXMATRIX& transform);
// The kerning amount (times the scale) between two code points; 0 unless the first is a glyph of
// the font at most 255 that lists the second.
float Kerning(const TBitmapFont& font, int first, int second);
// The width of one line: every advance plus the letter spacing, and the kerning between neighbours.
float MeasureLine(const TBitmapFont& font, const std::uint8_t* pText, std::size_t length);
// Draws one line with its top-left corner at (x, y); spaceExtra is added after every space.
void DrawLine(TBitmapFont& font, float x, float y, float z, const std::uint8_t* pText, std::size_t length,
              float spaceExtra);
// DrawLine with x moved left by half the line's width (kFontCentre) or all of it (kFontRight).
void DrawLineAligned(TBitmapFont& font, float x, float y, float z, const std::uint8_t* pText,
                     std::size_t length, unsigned flags);
// Splits the text into lines no wider than the box (a first word is never moved) and at line feeds;
// the box becomes that of the widest line and all the lines. Returns the number of lines.
int LayoutLines(const TBitmapFont& font, TTextRect& box, const std::uint8_t* pText, std::size_t length);
// The layout of the text in a rectangle of that width with the font's flags (only wrapping reads the
// width).
TTextLayout LayOutText(const TBitmapFont& font, const std::uint8_t* pText, std::size_t length,
                       float rectWidth, unsigned flags);
// Lays the text out in the rectangle with the font's flags and draws it in the colour, or with
// kFontMeasureOnly writes the box the text takes into the rectangle.
void DrawInRect(TBitmapFont& font, const std::uint8_t* pText, std::size_t length, TTextRect& rect,
                unsigned flags, D3DCOLOR colour);
// DrawInRect with the layout LayOutText gave for this text, font, flags and rectangle width.
void DrawLaidOut(TBitmapFont& font, const std::uint8_t* pText, std::size_t length, TTextRect& rect,
                 unsigned flags, D3DCOLOR colour, const TTextLayout& layout);
// Draws the text split at line feeds only, each line aligned at x as DrawLineAligned does; the last
// line at y and every earlier one a line height above the next.
void DrawLineFeedLines(TBitmapFont& font, float x, float y, float z, const std::uint8_t* pText,
                       std::size_t length, unsigned flags);

// Stores the colour and hands it to the effect; glyphs batched earlier keep their colour (they are
// drawn first when the font is active, and the new colour goes into the running pass).
void SetFontColour(TBitmapFont& font, D3DCOLOR colour);
// Stores the transform; glyphs batched earlier keep the old one (as with the colour).
void SetFontTransform(TBitmapFont& font, const D3DXMATRIX& transform);
// Pixels of the viewport (y downwards) to clip space, as an active font projects its glyphs.
D3DXMATRIX FontProjection(const D3DVIEWPORT9& viewport);
// Makes the font active with a projection in pixels of the device's viewport (y downwards) after the
// font's transform; the effect begins with the first glyph batched. Nothing when it is active.
void BeginFontEffect(TBitmapFont& font);
// Draws the batched glyphs and ends the effect; nothing when the font is not active.
void EndFontEffect(TBitmapFont& font);
