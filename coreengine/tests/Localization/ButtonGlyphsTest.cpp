/*
 * Checks that brace codes such as {A} turn into single glyph characters, that glyphs map back to
 * their codes, and that all other text passes through unchanged.
 */
#include "coreengine/Localization/ButtonGlyphs.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Starts from an empty string, so the result holds nothing but the converted text.
std::u16string WithGlyphs(std::u16string_view text)
{
    std::u16string out;
    AppendWithButtonGlyphs(text, out);
    return out;
}

TEST(ButtonGlyphs, EveryBraceCodeBecomesItsGlyphAndBack)
{
    const struct
    {
        char16_t code;
        char16_t glyph;
    } table[] = {
        {u'A', 0x2562}, {u'B', 0x2563}, {u'X', 0x2564}, {u'Y', 0x2565}, {u']', 0x2566}, {u'[', 0x2567},
        {u'>', 0x2568}, {u'<', 0x2569}, {u'(', 0x256A}, {u')', 0x256B}, {u'K', 0x256C}, {u'S', 0x256D},
    };
    for (const auto& row : table)
    {
        const std::u16string code = {u'{', row.code, u'}'};
        EXPECT_EQ(WithGlyphs(code), std::u16string(1, row.glyph)) << static_cast<char>(row.code);
        EXPECT_EQ(ButtonCodeOfGlyph(row.glyph), row.code);
    }
    // These are the neighbours just below and above the glyph range 0x2562 to 0x256D; zero means
    // the character is no button glyph.
    EXPECT_EQ(ButtonCodeOfGlyph(0x2561), 0);
    EXPECT_EQ(ButtonCodeOfGlyph(0x256E), 0);
}

TEST(ButtonGlyphs, TextAroundCodesIsKeptAndNonCodesStayAsWritten)
{
    EXPECT_EQ(WithGlyphs(u"Press {A} to jump"), u"Press \u2562 to jump");
    EXPECT_EQ(WithGlyphs(u"{A}{B}"), u"\u2562\u2563");
    // The first brace opens no valid code, so it is kept and the scan still finds {A} right after
    // it.
    EXPECT_EQ(WithGlyphs(u"{{A}}"), u"{\u2562}");
    EXPECT_EQ(WithGlyphs(u"{Q} {a} {} {AB} {A"), u"{Q} {a} {} {AB} {A");
    EXPECT_EQ(WithGlyphs(u"ends with {"), u"ends with {");
}

TEST(ButtonGlyphs, AppendsToWhatIsThere)
{
    std::u16string out = u"Hold ";
    AppendWithButtonGlyphs(u"{X}", out);
    EXPECT_EQ(out, u"Hold \u2564");
}

} // namespace
