#pragma once

// The digit sheet "Digits.DDS": one glyph per 128-pixel row, each starting at x = 0, in this order and
// with these widths. The digit font reads its glyph rectangles from it and the font baker draws the
// sheet to it.

inline constexpr int kDigitGlyphCount = 14;
inline constexpr int kDigitGlyphHeight = 128;

struct TDigitGlyphRow
{
    char character;
    int width; // pixels
};

inline constexpr TDigitGlyphRow kDigitGlyphRows[kDigitGlyphCount] = {
    {'0', 120}, {'1', 86},  {'2', 105}, {'3', 93},  {'4', 113}, {'5', 103}, {'6', 106},
    {'7', 103}, {'8', 113}, {'9', 103}, {'*', 226}, {',', 66},  {'x', 100}, {':', 120},
};

// The sheet the baker writes: wide enough for the widest glyph, one row per glyph.
inline constexpr int kDigitSheetWidth = 256;
inline constexpr int kDigitSheetHeight = kDigitGlyphCount * kDigitGlyphHeight;
