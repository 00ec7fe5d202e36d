// The font baker: glyphs keep free pixels around them on their pages, the digit sheet keeps each
// glyph inside its row's width, and the program writes the same bytes every time it runs.

#include "powder/DigitFontTable.h"
#include "testkit/RunProgram.h"
#include "testkit/TempDir.h"
#include "tools/fontbake/CharacterSet.h"
#include "tools/fontbake/DigitSheet.h"
#include "tools/fontbake/FontBaker.h"
#include "tools/fontbake/GlyphPacker.h"

#include <gtest/gtest.h>

#include "SourceDir.h"
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

// Both fonts are read from the system's font folders, so the tests that bake need them installed
// at these paths.
const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const std::string kCjk = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";

std::uint32_t Alpha(std::uint32_t argb)
{
    // Alpha is the top byte of an ARGB pixel: 0x80FFFFFF gives 0x80.
    return argb >> 24;
}

// Walks each inked glyph's rectangle widened by two pixels on every side and requires alpha 0 in
// the ring, leaving the glyph's own pixels unjudged.
TEST(FontBake, EveryGlyphHasTwoFreePixelsAroundItOnItsPage)
{
    std::vector<std::uint32_t> characters;
    fontbake::AddBaseCharacters(&characters);
    characters.push_back(0x30B2); // a Japanese character comes from the second face
    fontbake::NormaliseCharacters(&characters);
    fontbake::TBakedFont font;
    std::string error;
    ASSERT_TRUE(fontbake::BakeFont({"SAF", 24, {kBold, kCjk}}, characters, &font, &error)) << error;
    EXPECT_TRUE(font.missing.empty());
    EXPECT_EQ(characters.size() + 1, font.file.chars.size()) << "every character and the hollow box";
    EXPECT_EQ(0xFFFFFFFFu, font.file.chars[0].id);
    const int size = font.pageSize;
    for (const fontbake::TBmfChar& c : font.file.chars)
    {
        // Empty glyphs share the page's corner and have no ring; the corner is checked after the
        // loop.
        if (c.width == 0)
            continue;
        const auto& page = font.pages[c.page];
        for (int y = c.y - 2; y < c.y + c.height + 2; ++y)
        {
            for (int x = c.x - 2; x < c.x + c.width + 2; ++x)
            {
                const bool ring = x < c.x || y < c.y || x >= c.x + c.width || y >= c.y + c.height;
                // Checked before the pixel is read: a glyph placed at x = 1 would start the walk
                // at -1, and the assertion ends the test instead of indexing outside the page.
                ASSERT_TRUE(x >= 0 && y >= 0 && x < size && y < size) << c.id;
                if (ring)
                {
                    ASSERT_EQ(0u, Alpha(page[static_cast<std::size_t>(y * size + x)]))
                        << c.id << " at " << x << "," << y;
                }
            }
        }
    }
    // The page's corner, where empty glyphs sit, stays clear for their 2 x 2 quad.
    EXPECT_EQ(0u, Alpha(font.pages[0][0]));
    // Index size + 1 is pixel (1, 1), the corner of the quad opposite (0, 0).
    EXPECT_EQ(0u, Alpha(font.pages[0][size + 1]));
}

TEST(FontBake, PackingRefusesAGlyphLargerThanAPageAndUsesMorePagesWhenFull)
{
    std::vector<fontbake::TPackItem> items(10, fontbake::TPackItem{30, 30});
    EXPECT_EQ(3, fontbake::PackGlyphs(items, 72)); // two 34-pixel cells a row and a column each: 4 a page
    // Ten equal items fill the pages as 4, 4 and 2. Ties keep the input order, so the last item
    // lands on the third page, which has index 2.
    EXPECT_EQ(2, items[9].page);
    std::vector<fontbake::TPackItem> large{{70, 10}};
    // The border counts towards the size: 70 + 2 * 2 = 74 exceeds 72, although the bare glyph
    // would fit.
    EXPECT_EQ(0, fontbake::PackGlyphs(large, 72));
}

TEST(FontBake, EachDigitGlyphLiesWithinItsRowAndWidth)
{
    std::vector<std::uint32_t> sheet;
    std::string error;
    ASSERT_TRUE(fontbake::MakeDigitSheet(kBold, &sheet, &error)) << error;
    // The loops below index the sheet by these dimensions, so a wrong size has to stop the test
    // here.
    ASSERT_EQ(static_cast<std::size_t>(kDigitSheetWidth) * kDigitSheetHeight, sheet.size());
    for (int row = 0; row < kDigitGlyphCount; ++row)
    {
        SCOPED_TRACE(kDigitGlyphRows[row].character);
        int ink = 0;
        for (int y = row * kDigitGlyphHeight; y < (row + 1) * kDigitGlyphHeight; ++y)
        {
            for (int x = 0; x < kDigitSheetWidth; ++x)
            {
                const std::uint32_t alpha = Alpha(sheet[static_cast<std::size_t>(y * kDigitSheetWidth + x)]);
                // Three places must be clear: everything right of the glyph's width, and the first
                // and last line of its row. Vertically adjacent glyphs therefore have two empty
                // lines between them.
                if (x >= kDigitGlyphRows[row].width || y == row * kDigitGlyphHeight ||
                    y == (row + 1) * kDigitGlyphHeight - 1)
                {
                    ASSERT_EQ(0u, alpha) << x << "," << y;
                }
                ink += alpha > 128 ? 1 : 0;
            }
        }
        // A blank row would pass the checks above, so each glyph must also have more than 300
        // pixels that are over half opaque.
        EXPECT_GT(ink, 300);
    }
}

TEST(FontBake, CharactersOfAFileAreReadAsUtf8WithoutControls)
{
    testkit::TempDir dir;
    // C3 A9 encodes U+00E9 and E3 82 B2 encodes U+30B2; the newline and the tab must not appear in
    // the result.
    const auto path = dir.WriteFile("bank.XML", "a\xC3\xA9\n\xE3\x82\xB2\t");
    std::vector<std::uint32_t> characters;
    std::string error;
    ASSERT_TRUE(fontbake::AddCharactersOfFile(path.string(), &characters, &error)) << error;
    EXPECT_EQ((std::vector<std::uint32_t>{'a', 0xE9, 0x30B2}), characters);
    // C3 opens a two-byte sequence, and the file ends before its second byte.
    const auto bad = dir.WriteFile("bad.XML", "a\xC3");
    EXPECT_FALSE(fontbake::AddCharactersOfFile(bad.string(), &characters, &error));
    EXPECT_NE(std::string::npos, error.find("is not UTF-8"));
}

// Maps each file's path relative to the root to its whole content, so that trees in different
// temporary folders can be compared directly.
std::map<std::string, std::string> FilesUnder(const std::filesystem::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), root).string()] =
                testkit::ReadWholeFile(entry.path());
    }
    return files;
}

TEST(FontBakeProgram, TheSameBanksGiveTheSameBytes)
{
    testkit::TempDir first;
    testkit::TempDir second;
    const std::string bank = std::string(RE_SOURCE_DIR) + "/content/Data/XML/Strings_jp.XML";
    // Runs the program twice on the same bank, changing only the output folder.
    for (const testkit::TempDir* dir : {&first, &second})
    {
        const testkit::ProgramRun run = testkit::RunProgram({RE_FONTBAKE_EXE, dir->Path().string(), bank});
        ASSERT_EQ(0, run.exitCode) << run.err;
    }
    const auto a = FilesUnder(first.Path());
    const auto b = FilesUnder(second.Path());
    // Two empty folders would also compare equal, so the number of files and two of their names
    // are checked as well.
    EXPECT_EQ(10u, a.size());
    EXPECT_TRUE(a.count("Fonts/SAF88.fnt"));
    EXPECT_TRUE(a.count("Textures/Digits.DDS"));
    // Compared inside EXPECT_TRUE, so a mismatch does not print the bytes of both trees as
    // EXPECT_EQ would.
    EXPECT_TRUE(a == b);
}

TEST(FontBakeProgram, AMissingBankFailsWithItsName)
{
    testkit::TempDir dir;
    const testkit::ProgramRun run =
        testkit::RunProgram({RE_FONTBAKE_EXE, dir.Path().string(), "/nonexistent/Strings.XML"});
    // The failure must show in the exit code as well as in the error output, which names the path
    // as it was given.
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("cannot read /nonexistent/Strings.XML"));
}

} // namespace
