#pragma once

#include <string>
#include <string_view>

// The game's fonts draw controller buttons as private characters U+2562 .. U+256D. Texts in the string
// files write them as three-character brace codes, "{A}" for the A button; the bank holds the glyph.

// The glyph for the middle character of a brace code ('A' gives U+2562), or 0 when no button has
// that code. Codes are case-sensitive.
char16_t GlyphOfButtonCode(char16_t code);
// The middle character of a glyph's brace code (U+2562 gives 'A'), or 0 for any other character.
char16_t ButtonCodeOfGlyph(char16_t glyph);

// Appends `text` with every brace code of a button replaced by its glyph. Braces that do not form a
// known code are kept as they are.
void AppendWithButtonGlyphs(std::u16string_view text, std::u16string& out);
