// Font files are outside data: every rule broken refuses the whole file with a logged reason, and
// nothing is read outside the file (the sanitizers watch the reads).

#include "coreengine/Graphics/Font/BitmapFont.h"
#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/Font/FontRenderer.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/tests/Graphics/Font/FontTestSupport.h"

#include <functional>

namespace
{

using font_test::FontTest;
using font_test::SmallFont;
using fontbake::Bytes;
using fontbake::TBmfFont;

// The small font's file, block by block, so a case can change one piece.
struct TFontPieces
{
    // The header is not derived from the font. A case that needs a wrong one replaces it.
    Bytes header = fontbake::BmfHeader();
    Bytes info;
    Bytes common;
    Bytes pages;
    Bytes chars;
    Bytes kerning;

    // Turns every block into bytes at once, so later changes to the font do not reach the pieces.
    explicit TFontPieces(const TBmfFont& font = SmallFont())
        : info(fontbake::InfoBlockBytes(font.info)), common(fontbake::CommonBlockBytes(font.common)),
          pages(fontbake::PagesBlockBytes(font.pages)), chars(fontbake::CharsBlockBytes(font.chars)),
          kerning(fontbake::KerningBlockBytes(font.kerning))
    {
    }

    // The block sizes are taken from the pieces as they are now, so a shortened piece gives a
    // block that is consistent in size but wrong in content.
    Bytes File() const
    {
        Bytes file = header;
        fontbake::AppendBmfBlock(file, fontbake::kBmfInfo, info);
        fontbake::AppendBmfBlock(file, fontbake::kBmfCommon, common);
        fontbake::AppendBmfBlock(file, fontbake::kBmfPages, pages);
        fontbake::AppendBmfBlock(file, fontbake::kBmfChars, chars);
        fontbake::AppendBmfBlock(file, fontbake::kBmfKerning, kerning);
        return file;
    }
};

// Changes the font before it is turned into bytes. This suits well-formed blocks with wrong
// values; cases with malformed blocks edit TFontPieces or the finished file instead.
Bytes WithFont(const std::function<void(TBmfFont&)>& change)
{
    TBmfFont font = SmallFont();
    change(font);
    return TFontPieces(font).File();
}

// The file is built when its test runs, not when the table is. The name also becomes part of the
// test's name, and the reason needs to be just a part of the logged message.
struct TFileCase
{
    const char* name;
    std::function<Bytes()> file;
    const char* reason; // null: the file loads
};

// The small font's glyphs start at id 32, so chars[33] is glyph 65. A page height of 40000 is
// above 32767 and would turn into -25536 as a signed 16-bit number.
const TFileCase kFileCases[] = {
    {"good", [] { return TFontPieces().File(); }, nullptr},
    {"kerning block before the glyphs",
     []
     {
         // The kerning pairs arrive before the glyphs they belong to, so the loader has to accept
         // them in either order. The file also loads without info and page blocks.
         TFontPieces pieces;
         Bytes file = pieces.header;
         fontbake::AppendBmfBlock(file, fontbake::kBmfCommon, pieces.common);
         fontbake::AppendBmfBlock(file, fontbake::kBmfKerning, pieces.kerning);
         fontbake::AppendBmfBlock(file, fontbake::kBmfChars, pieces.chars);
         return file;
     },
     nullptr},
    {"no BMF",
     []
     {
         TFontPieces pieces;
         pieces.header = {'B', 'M', 'X', 3};
         return pieces.File();
     },
     "not a binary font file"},
    {"version 2",
     []
     {
         TFontPieces pieces;
         pieces.header = fontbake::BmfHeader(2);
         return pieces.File();
     },
     "version 2 instead of 3"},
    {"unknown block",
     []
     {
         // Everything before the extra block is valid, yet the file is refused as a whole.
         Bytes file = TFontPieces().File();
         fontbake::AppendBmfBlock(file, 9, {1, 2, 3});
         return file;
     },
     "unknown block type 9"},
    {"block size past the end",
     []
     {
         Bytes file = TFontPieces().File();
         fontbake::AppendBmfBlock(file, fontbake::kBmfInfo, {1, 2, 3});
         // The last block is one type byte, four size bytes and three data bytes. The low byte of
         // its little-endian size therefore sits 7 bytes from the end.
         file[file.size() - 7] = 4; // the last block claims 4 bytes and has 3
         return file;
     },
     "block 1: 4 bytes, only 3 left"},
    {"block size cut off",
     []
     {
         Bytes file = TFontPieces().File();
         // A type byte followed by two of the four size bytes: the size itself must not be read
         // past the end.
         file.insert(file.end(), {fontbake::kBmfInfo, 9, 0});
         return file;
     },
     "its size is cut off"},
    {"glyph page outside the page count",
     [] { return WithFont([](TBmfFont& font) { font.chars[33].page = 1; }); }, "glyph 65 on page 1 of 1"},
    {"more page names than the common block says",
     [] { return WithFont([](TBmfFont& font) { font.pages.push_back("Small20_1.png"); }); },
     "page name 1 beyond the 1 pages"},
    {"page names before the common block",
     []
     {
         // Until the common block is read the page count is 0, so even the first name is one too
         // many.
         TFontPieces pieces;
         Bytes file = pieces.header;
         fontbake::AppendBmfBlock(file, fontbake::kBmfPages, pieces.pages);
         fontbake::AppendBmfBlock(file, fontbake::kBmfCommon, pieces.common);
         return file;
     },
     "page name 0 beyond the 0 pages"},
    {"a page name under 3 characters", [] { return WithFont([](TBmfFont& font) { font.pages = {"ab"}; }); },
     "page name 0 has 2 characters"},
    {"a page name naming a folder",
     [] { return WithFont([](TBmfFont& font) { font.pages = {"../../Secret.png"}; }); }, "names a folder"},
    {"a page name without its terminator",
     []
     {
         TFontPieces pieces;
         // Drops the zero that ends the last name, so a search for it would run off the block.
         pieces.pages.pop_back();
         return pieces.File();
     },
     "page name 0 is not terminated"},
    {"page width 0", [] { return WithFont([](TBmfFont& font) { font.common.scaleW = 0; }); },
     "page size 0 x 256"},
    {"page height beyond 16 bits signed",
     [] { return WithFont([](TBmfFont& font) { font.common.scaleH = 40000; }); }, "page size 256 x"},
    {"chars block not a multiple of 20",
     []
     {
         TFontPieces pieces;
         // Adds 7 bytes, less than one 20-byte record, after the whole ones.
         pieces.chars.resize(pieces.chars.size() + 7);
         return pieces.File();
     },
     "is not whole records"},
    {"kerning block not a multiple of 10",
     []
     {
         TFontPieces pieces;
         // Two pairs of 10 bytes less one byte leave the 19 that the message reports.
         pieces.kerning.pop_back();
         return pieces.File();
     },
     "kerning block of 19 bytes"},
    {"common block too short",
     []
     {
         TFontPieces pieces;
         pieces.common.resize(9);
         return pieces.File();
     },
     "common block of 9 bytes"},
    {"two common blocks",
     []
     {
         Bytes file = TFontPieces().File();
         // The second block is identical to the first; the repetition alone is enough for a
         // refusal.
         fontbake::AppendBmfBlock(file, fontbake::kBmfCommon, TFontPieces().common);
         return file;
     },
     "a second common block"},
    {"no common block",
     []
     {
         TFontPieces pieces;
         Bytes file = pieces.header;
         fontbake::AppendBmfBlock(file, fontbake::kBmfChars, pieces.chars);
         return file;
     },
     "no common block"},
    {"a glyph reaching past its page", [] { return WithFont([](TBmfFont& font) { font.chars[0].x = 250; }); },
     "glyph 32 lies outside its page"},
    {"only a header", [] { return fontbake::BmfHeader(); }, "no common block"},
    {"two bytes",
     [] {
         // Shorter than the four-byte header, so the check of the header must look at the length
         // first.
         return Bytes{'B', 'M'};
     },
     "not a binary font file"},
};

class FontFileTest : public FontTest, public ::testing::WithParamInterface<TFileCase>
{
};

TEST_P(FontFileTest, AddFontTakesGoodFilesAndRefusesBrokenOnesWithTheReason)
{
    const TFileCase& c = GetParam();
    WriteFont("Small20.fnt", c.file());
    WriteTexture("Data/Fonts/Small20_0.DDS", 256, 256, 0xFFFFFFFFu);
    // Name and size together select the file: "Small" and 20 give "Small20.fnt".
    const int index = AddFont("Small", 20, 20, 0.0f);
    if (!c.reason)
    {
        // The list starts empty, so the first font loaded gets index 0.
        EXPECT_EQ(0, index);
        return;
    }
    EXPECT_EQ(-1, index);
    // A refused file must leave no entry in the list.
    EXPECT_EQ(0, GetFontList().GetSize());
    EXPECT_NE(std::string::npos, LogText().find("Font Data/Fonts/Small20.fnt refused")) << LogText();
    EXPECT_NE(std::string::npos, LogText().find(c.reason)) << LogText();
}

// GoogleTest accepts letters, digits and underscores in these names, so "no BMF" becomes "no_BMF".
// Case names must still differ after this replacement.
INSTANTIATE_TEST_SUITE_P(Files, FontFileTest, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<TFileCase>& caseInfo)
                         {
                             std::string name;
                             for (const char* c = caseInfo.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// The index is not checked, so a failed AddFont must not be passed on to it.
TBitmapFont& BitmapFontAt(int index)
{
    return *static_cast<CCrossFontRenderer*>(GetFontByIndex(index))->GetBitmapFont();
}

TEST_F(FontTest, APageNamedPngIsLoadedAsTheDDSOfTheSameNameBesideTheFont)
{
    TBmfFont font = SmallFont();
    font.pages = {"SAF88_0.png"};
    WriteFont("SAF88.fnt", font);
    const int index = AddFont("SAF", 88, 88, 0.0f);
    ASSERT_EQ(0, index);
    const TBitmapFont& loaded = BitmapFontAt(index);
    ASSERT_EQ(1u, loaded.pages.size());
    ASSERT_NE(nullptr, loaded.pages[0]);
    // The extension is replaced and the folder of the font file put in front, with backslashes as
    // separators.
    EXPECT_STREQ("Data\\Fonts\\SAF88_0.DDS", loaded.pages[0]->GetFileName().c_str());
    EXPECT_NE(nullptr, loaded.pages[0]->GetTexture());
    EXPECT_EQ(88, GetFontByIndex(index)->GetSize());
    EXPECT_EQ(88, GetFontByIndex(index)->GetCharWidth());
}

TEST_F(FontTest, EveryAddFontMakesANewFontAndTheListAnswersNullPastItsEnd)
{
    EXPECT_EQ(0, AddSmallFont());
    EXPECT_EQ(1, AddFont("Small", 20, 20, 0.0f));
    // The same name and size loaded twice give two separate fonts; nothing is shared by name.
    EXPECT_NE(GetFontByIndex(0), GetFontByIndex(1));
    EXPECT_EQ(nullptr, GetFontByIndex(2));
    EXPECT_EQ(nullptr, GetFontByIndex(-1));
    RemoveFont(0);
    // Removing a font does not shorten the list.
    EXPECT_EQ(2, GetFontList().GetSize());
    EXPECT_EQ(-1, AddFont("Missing", 20, 20, 0.0f));
    EXPECT_NE(std::string::npos, LogText().find("the file cannot be read"));
}

TEST_F(FontTest, WithoutFontEffectNoFontIsMade)
{
    // The font file itself is good, so the missing effect is the sole reason for the refusal.
    std::filesystem::remove(m_Dir.Path() / "Data/Shaders/Font.fx");
    WriteFont("Small20.fnt", SmallFont());
    EXPECT_EQ(-1, AddFont("Small", 20, 20, 0.0f));
    EXPECT_NE(std::string::npos, LogText().find("no effect Font.fx"));
}

TEST_F(FontTest, KerningIsKeptOnlyForFirstCharactersUpTo255AndTheDefaultGlyphComesFromId)
{
    TBmfFont file = SmallFont();
    fontbake::TBmfChar fallback = file.chars[0];
    // The glyph with id 0xFFFFFFFF becomes the default one. Its advance of 7 marks it, so the
    // checks below can recognise it.
    fallback.id = 0xFFFFFFFFu;
    fallback.xAdvance = 7;
    file.chars.push_back(fallback);
    WriteFont("Small20.fnt", file);
    const TBitmapFont& font = BitmapFontAt(AddFont("Small", 20, 20, 1.5f));
    ASSERT_NE(nullptr, font.FindGlyph('A'));
    ASSERT_EQ(1u, font.FindGlyph('A')->kerning.size());
    EXPECT_EQ('V', font.FindGlyph('A')->kerning[0].second);
    ASSERT_NE(nullptr, font.FindGlyph(0x3042));
    // 0x3042 is above 255, so its glyph loads but its kerning is dropped, while the pair of A and
    // V stays.
    EXPECT_TRUE(font.FindGlyph(0x3042)->kerning.empty());
    EXPECT_EQ(7, font.defaultGlyph.xAdvance);
    // The font has no glyph for 0x4E00. GlyphOf then answers with the default glyph, whereas
    // FindGlyph gives null for a missing character.
    EXPECT_EQ(7, font.GlyphOf(0x4E00).xAdvance);
    EXPECT_FLOAT_EQ(1.5f, font.letterSpacing);
    EXPECT_EQ(0, font.base) << "the file's base is not used";
    EXPECT_EQ(20, font.lineHeight);
}

} // namespace
