#pragma once

// The font and text-object tests: a graphics device (null backend unless a test asks for OpenGL) with
// "Font.fx", "BasicTextOverlay.fx" and "DivXVideo.fx" in its shader folder, and a small font of our own whose
// metrics the tests can count on.

#include "coreengine/tests/Graphics/RenderTestSupport.h"
#include "tools/fontbake/BmfFile.h"

#include <string>
#include <vector>

namespace font_test
{

// The small font: line height 20 on one 256 x 256 page. Printable ASCII glyphs are 8 x 12 with
// offsets (1, 2) and advance 10 (space: 5), glyph c at (c % 16 * 16 + 2, c / 16 * 16 + 2); U+3042
// and U+1F600 the same. Kerning: 'A' then 'V' -2, U+3042 then 'A' -3 (a first character above
// 255, so never used).
fontbake::TBmfFont SmallFont();
inline constexpr int kSmallLineHeight = 20;
inline constexpr int kSmallAdvance = 10;
inline constexpr int kSmallSpaceAdvance = 5;

// UTF-16 text as the fonts take it.
std::u16string Wide(const char* text);

class FontTest : public graphics_test::RenderTest
{
protected:
    void SetUp() override;
    // Every font made goes.
    void TearDown() override;

    // Writes a font file under Data/Fonts/ and, unless told otherwise, its page texture(s).
    void WriteFont(const std::string& fileName, const fontbake::Bytes& bytes);
    void WriteFont(const std::string& fileName, const fontbake::TBmfFont& font, bool withPages = true);
    // The small font as "Small20.fnt" with its page, made with AddFont: its index.
    int AddSmallFont();
    // Makes the fonts the content build baked readable under Data/Fonts.
    void UseBakedFonts();
};

} // namespace font_test
