// The fonts the content build baked: they load, and every character the sample string banks show
// (as the game reads them, with the controller-button glyphs) has a glyph in the menu fonts.

#include "coreengine/Graphics/Font/BitmapFont.h"
#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/Font/FontRenderer.h"
#include "coreengine/Graphics/Font/FontText.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/Localization/TrophyTextIds.h"
#include "coreengine/tests/Graphics/Font/FontTestSupport.h"

#include <set>
#include <string>

namespace
{

using font_test::FontTest;

class BakedFontTest : public FontTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since UseBakedFonts builds on it.
        FontTest::SetUp();
        UseBakedFonts();
    }

    // Nothing is checked here: the index must belong to a loaded font, which is why the tests
    // assert it is not negative first.
    static const TBitmapFont& Bitmap(int index)
    {
        return *static_cast<CCrossFontRenderer*>(GetFontByIndex(index))->GetBitmapFont();
    }
};

// Every code point of the text, surrogate pairs joined.
void CollectCodePoints(const char16_t* text, std::set<int>& out)
{
    // A null text adds nothing to the set.
    for (std::size_t i = 0; text && text[i] != 0; ++i)
    {
        int c = text[i];
        // Looking one unit ahead stays inside the text: text[i] is not the terminator, so text[i +
        // 1] is at worst the terminator itself, which fails the range test. A surrogate without
        // its partner is kept as it is.
        if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            // For example, D83D DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
            c = 0x10000 + (c - 0xD800) * 0x400 + (text[i + 1] - 0xDC00);
            ++i;
        }
        out.insert(c);
    }
}

TEST_F(BakedFontTest, TheGameFontsLoadUnderTheirNames)
{
    struct TFont
    {
        const char* name;
        int size;
        int charWidth;
    };
    for (const TFont& font :
         {TFont{"SAF", 88, 88}, TFont{"SAF", 42, 42}, TFont{"SAF", 24, 24}, TFont{"Arial", 16, 9}})
    {
        SCOPED_TRACE(std::string(font.name) + std::to_string(font.size));
        const int index = AddFont(font.name, font.size, font.charWidth, 0.0f);
        ASSERT_GE(index, 0) << LogText();
        const TBitmapFont& bitmap = Bitmap(index);
        // The line height may range from the size to one and a half times it, so 88 to 132 for
        // size 88.
        EXPECT_GE(bitmap.lineHeight, font.size);
        EXPECT_LE(bitmap.lineHeight, font.size * 3 / 2);
        EXPECT_GT(bitmap.defaultGlyph.width, 0) << "a hollow box for missing characters";
        for (const CTextureHandle* page : bitmap.pages)
            EXPECT_NE(nullptr, page);
        for (int c = 0x20; c <= 0xFF; ++c)
        {
            // Skips 0x7F to 0x9F, which are control characters without a visible shape.
            if (c < 0x7F || c >= 0xA0)
            {
                EXPECT_NE(nullptr, bitmap.FindGlyph(c)) << c;
            }
        }
        for (int c = 0x2562; c <= 0x256D; ++c)
            EXPECT_NE(nullptr, bitmap.FindGlyph(c)) << c;
        // A negative value pulls the V closer to the A.
        EXPECT_LT(Kerning(bitmap, 'A', 'V'), 0.0f) << "the face's kerning is kept";
    }
}

TEST_F(BakedFontTest, EveryCharacterOfEverySampleStringBankHasAGlyphInTheMenuFonts)
{
    const int saf24 = AddFont("SAF", 24, 24, 0.0f);
    const int saf42 = AddFont("SAF", 42, 42, 0.0f);
    ASSERT_GE(saf24, 0);
    ASSERT_GE(saf42, 0);
    CLocalizedStringsBank bank;
    bank.SetXMLFolder(RE_BUILT_DATA_DIR "/XML/");
    for (int language = 0; language < CLocalizedStringsBank::kLanguageCount; ++language)
    {
        SCOPED_TRACE(language);
        ASSERT_EQ(1, bank.Load(language)) << bank.GetLoadError();
        // A fresh set for each language checks a character once however often it appears, and the
        // trace names the language that needs it.
        std::set<int> shown;
        for (int id = 0; id < kLocalizedStringCount; ++id)
            CollectCodePoints(bank.GetString(id), shown);
        for (int trophy = 0; trophy < kTrophyTextCount; ++trophy)
        {
            CollectCodePoints(bank.GetTrophyName(trophy, 3), shown);
            CollectCodePoints(bank.GetTrophyTip(trophy, 3), shown);
        }
        // Line breaks are layout, not glyphs.
        for (int layout : {'\n', '\r', '\t'})
            shown.erase(layout);
        // Guards against a bank that loads but yields almost no text, since the loop below would
        // then pass without checking much.
        ASSERT_GT(shown.size(), 40u);
        for (int c : shown)
        {
            EXPECT_NE(nullptr, Bitmap(saf24).FindGlyph(c)) << "SAF24 lacks U+" << std::hex << c;
            EXPECT_NE(nullptr, Bitmap(saf42).FindGlyph(c)) << "SAF42 lacks U+" << std::hex << c;
        }
    }
}

} // namespace
