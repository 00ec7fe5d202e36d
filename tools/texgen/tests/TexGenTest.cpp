// The texture generator: recipe rows and their refusals, the patterns' texels, and the program run on
// the project's own recipe.

#include "platform/d3dx9/TextureCodec/DdsReader.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"
#include "platform/d3dx9/TextureCodec/StbImageCodec.h"
#include "testkit/RunProgram.h"
#include "testkit/TempDir.h"
#include "tools/texgen/TextureFiles.h"
#include "tools/texgen/TextureLabel.h"
#include "tools/texgen/TexturePatterns.h"
#include "tools/texgen/TextureRecipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using texgen::TTextureRow;

// The image readers take bytes while files are read as text. Where char is signed, a negative
// value converts modulo 256, so a file's byte 0x89 stays 0x89.
std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Parses into the same vector several times, so each size check also shows that ParseRecipe
// replaces the earlier rows instead of adding to them.
TEST(TexGenRecipe, RowsGiveNameSizeFormatPatternAndArguments)
{
    std::vector<TTextureRow> rows;
    std::string error;
    ASSERT_TRUE(
        texgen::ParseRecipe("# a comment\n\n  Textures/A.dds  64x32  DXT5  checker FF000000 FFFFFFFF 8\n"
                            "Faces/B.DDS 4x4 A8 solid 80FFFFFF   # the rest is its arguments\n",
                            &rows, &error))
        << error;
    // Of the four lines, the comment and the blank one give no row. The leading and doubled spaces
    // of the third line must not shift its fields.
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(std::vector<std::string>{"80FFFFFF"}, rows[1].Arguments) << "the comment is no argument";
    EXPECT_TRUE(
        texgen::ParseRecipe("Textures/A.dds 64x32 DXT5 checker FF000000 FFFFFFFF 8\n", &rows, &error));
    // One row, not three: the two rows of the first parse are gone.
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(1, rows[0].nLine);
    EXPECT_EQ("Textures/A.dds", rows[0].sName);
    EXPECT_EQ(64u, rows[0].nWidth);
    EXPECT_EQ(32u, rows[0].nHeight);
    EXPECT_EQ(D3DFMT_DXT5, rows[0].Format);
    EXPECT_EQ("checker", rows[0].sPattern);
    EXPECT_EQ((std::vector<std::string>{"FF000000", "FFFFFFFF", "8"}), rows[0].Arguments);
    ASSERT_TRUE(texgen::ParseRecipe("\"GUI/Flying Icons/A.dds\" 4x4 A8 solid 80FFFFFF\n", &rows, &error))
        << error;
    EXPECT_EQ("GUI/Flying Icons/A.dds", rows[0].sName) << "a quoted name keeps its spaces";
    EXPECT_EQ("solid", rows[0].sPattern);
    // The parser keeps '|' as an ordinary character inside the quoted argument; splitting the
    // label into lines is left to the pattern.
    ASSERT_TRUE(texgen::ParseRecipe(
        "A.dds 64x32 A8R8G8B8 label FF000000 FFFFFFFF \"Pause: Escape|Menus\" # x\n", &rows, &error))
        << error;
    EXPECT_EQ((std::vector<std::string>{"FF000000", "FFFFFFFF", "Pause: Escape|Menus"}), rows[0].Arguments)
        << "a quoted argument keeps its spaces; the comment after it is none";
}

// Each case breaks one rule, and its reason is a fragment of the message belonging to that rule,
// so a row refused by the wrong check fails the test as well.
TEST(TexGenRecipe, RowsThatCannotBeMadeAreRefusedWithTheirLine)
{
    // Some rows differ only slightly from good ones: "0x4" is made of digits but 0 is below the
    // range, "4by4" has no 'x' to split at, and the unclosed quote before A B.dds swallows the
    // rest of its line as the name.
    const struct
    {
        const char* row;
        const char* reason;
    } cases[] = {
        {"A.dds 4x4 A8R8G8B8", "needs a name, a size"},
        {"../A.dds 4x4 A8R8G8B8 solid FFFFFFFF", "relative path"},
        {"/tmp/A.dds 4x4 A8R8G8B8 solid FFFFFFFF", "relative path"},
        {"A/./B.dds 4x4 A8R8G8B8 solid FFFFFFFF", "relative path"},
        {"A.dds 0x4 A8R8G8B8 solid FFFFFFFF", "WIDTHxHEIGHT"},
        {"A.dds 4097x4 A8R8G8B8 solid FFFFFFFF", "WIDTHxHEIGHT"},
        {"A.dds 4by4 A8R8G8B8 solid FFFFFFFF", "WIDTHxHEIGHT"},
        {"A.dds 4x4 R5G6B5 solid FFFFFFFF", "unknown format"},
        {"A.dds 6x4 DXT1 solid FFFFFFFF", "multiples of 4"},
        {"A.dds 4x4 A8R8G8B8 waves FFFFFFFF", "unknown pattern"},
        {"A.dds 4x4 A8R8G8B8 stripes FFFFFFFF", "takes 4 arguments"},
        {"A.dds 4x4 A8R8G8B8 stripes FF000000 FFFFFFFF FF0000FF diagonal", "not valid"},
        {"A.dds 4x4 A8R8G8B8 solid FFFFFF", "not valid"},
        {"A.dds 4x4 A8R8G8B8 solid", "takes 1 arguments"},
        {"A.dds 4x4 A8R8G8B8 checker FF000000 FFFFFFFF 0", "not valid"},
        {"A.dds 4x4 A8R8G8B8 gradient FF000000 FFFFFFFF diagonal", "not valid"},
        {"\"A B.dds 4x4 A8R8G8B8 solid FFFFFFFF", "closing quote"},
        {"A.dds 8x8 A8R8G8B8 label FF000000 FFFFFFFF \"Pause", "closing quote"},
        {"A.dds 8x8 A8R8G8B8 label FF000000 FFFFFFFF \"\"", "not valid"},
        {"A.dds 8x8 A8R8G8B8 label FF000000 FFFFFFFF \"A||B\"", "not valid"},
        {"A.dds 8x8 A8R8G8B8 label FF000000 FFFFFFFF \"A|\"", "not valid"},
        {"A.dds 8x8 A8R8G8B8 label FF000000 \"A\"", "takes 3 arguments"},
    };
    for (const auto& c : cases)
    {
        std::vector<TTextureRow> rows;
        std::string error;
        EXPECT_FALSE(texgen::ParseRecipe(std::string("# first\n") + c.row + "\n", &rows, &error)) << c.row;
        EXPECT_NE(std::string::npos, error.find("line 2: ")) << error;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.row << ": " << error;
    }
}

TEST(TexGenPatterns, TexelsAreWhereThePatternPutsThem)
{
    // With cells of 2 texels the top row is two black and two white. Index 2 * 4 is the start of
    // row 2, where the next row of cells begins with white, and two texels further on the colour
    // is black again.
    const auto checker = texgen::PaintPattern("checker", {"FF000000", "FFFFFFFF", "2"}, 4, 4);
    EXPECT_EQ((std::vector<std::uint32_t>{0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}),
              std::vector<std::uint32_t>(checker.begin(), checker.begin() + 4));
    EXPECT_EQ(0xFFFFFFFFu, checker[2 * 4]);
    EXPECT_EQ(0xFF000000u, checker[2 * 4 + 2]);

    const auto radial = texgen::PaintPattern("radial", {"FFFFFFFF", "00000000"}, 64, 64);
    // With an even size the true centre falls between four texels, so texel (32, 32) is half a
    // texel away on both axes and may already be slightly blended; hence a lower bound instead of
    // FF.
    EXPECT_GE(radial[32 * 64 + 32] >> 24, 0xF0u) << "the centre";
    EXPECT_EQ(0u, radial[0]) << "a corner lies outside the disc";

    // Two texels per row, so indices 0, 2 and 5 lie in the first, middle and last rows. Both ends
    // must reach their exact colours, and the middle is half of 255, 127.5, rounded up to 0x80.
    const auto gradient = texgen::PaintPattern("gradient", {"FF000000", "FF0000FF", "vertical"}, 2, 3);
    EXPECT_EQ(0xFF000000u, gradient[0]);
    EXPECT_EQ(0xFF000080u, gradient[2]);
    EXPECT_EQ(0xFF0000FFu, gradient[5]);
    const auto across = texgen::PaintPattern("gradient", {"FF000000", "FF0000FF", "horizontal"}, 3, 1);
    EXPECT_EQ(0xFF0000FFu, across[2]);

    // Lines fall on rows and columns 0 and 4. Index 4 * 8 + 1 is on a horizontal line only, and 1
    // * 8 + 1 lies between the lines.
    const auto grid = texgen::PaintPattern("grid", {"00000000", "FFFFFFFF", "4"}, 8, 8);
    EXPECT_EQ(0xFFFFFFFFu, grid[0]);
    EXPECT_EQ(0xFFFFFFFFu, grid[4 * 8 + 1]);
    EXPECT_EQ(0u, grid[1 * 8 + 1]);

    // A 2-texel border around the hole, on every side (the last column and row included).
    const auto frame = texgen::PaintPattern("frame", {"00000000", "FFFFFFFF", "2"}, 8, 6);
    // In 8x6 texels the hole covers columns 2 to 5 and rows 2 to 3. The checks step across its
    // edges: column 5 is still hole and column 6 is border, row 3 is hole and row 4 is border.
    EXPECT_EQ(0u, frame[1 * 8 + 1]);
    EXPECT_EQ(0xFFFFFFFFu, frame[2 * 8 + 2]);
    EXPECT_EQ(0xFFFFFFFFu, frame[3 * 8 + 5]);
    EXPECT_EQ(0u, frame[3 * 8 + 6]);
    EXPECT_EQ(0u, frame[4 * 8 + 3]);
}

// The rows and columns holding ink (texels that are not the background) in a painted label.
struct TInk
{
    // Both stay -1 when no texel differs from the background, which lets a caller tell an empty
    // label from one with ink in column 0.
    int left = -1;
    int right = -1;
    std::vector<bool> rows;
};

// A texel counts as ink as soon as it differs from the background at all, so the faint edges of
// glyphs widen the measured span. The background must therefore equal the painted one exactly,
// alpha included.
TInk InkOf(const std::vector<std::uint32_t>& texels, unsigned width, unsigned height,
           std::uint32_t background)
{
    TInk ink;
    ink.rows.assign(height, false);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            if (texels[y * width + x] != background)
            {
                ink.rows[y] = true;
                const int column = static_cast<int>(x);
                // Rows are scanned from the top, so a lower row can still hold ink further left;
                // the first hit replaces the -1, which std::min would otherwise keep.
                ink.left = ink.left < 0 ? column : std::min(ink.left, column);
                ink.right = std::max(ink.right, column);
            }
    return ink;
}

// Bands of consecutive inked rows.
int InkBands(const TInk& ink)
{
    int bands = 0;
    // Counts the rows where ink starts: inked rows 1, 2 and 4 give two bands. The test for row 0
    // comes first because y - 1 would wrap around there.
    for (std::size_t y = 0; y < ink.rows.size(); ++y)
        if (ink.rows[y] && (y == 0 || !ink.rows[y - 1]))
            ++bands;
    return bands;
}

TEST(TexGenPatterns, ALabelDrawsEachLineInsideTheMarginInTheInk)
{
    // All that follows measures drawn glyphs, so an unreadable font ends the test here and reports
    // its path.
    ASSERT_TRUE(texgen::IsLabelFontReadable()) << texgen::LabelFontPath();
    constexpr unsigned kWidth = 256;
    constexpr unsigned kHeight = 128;
    constexpr std::uint32_t kBackground = 0xFF202020u;
    const auto label = texgen::PaintPattern(
        "label",
        {"FF202020", "FFE6D2C8", "Pause: Escape / Start|Fast forward: hold F / right shoulder|Menus"}, kWidth,
        kHeight);
    ASSERT_EQ(kWidth * kHeight, label.size());
    const TInk ink = InkOf(label, kWidth, kHeight, kBackground);
    // Three bands need at least one clear row between neighbouring lines and no clear row through
    // the middle of a line.
    EXPECT_EQ(3, InkBands(ink)) << "a band of text per line";
    EXPECT_GE(ink.left, 4) << "the widest line is shrunk into the margin";
    // The last inked column may be 251, which leaves columns 252 to 255 clear, four as on the
    // left.
    EXPECT_LE(ink.right, static_cast<int>(kWidth) - 5);
    EXPECT_FALSE(ink.rows.front());
    EXPECT_FALSE(ink.rows.back());
    EXPECT_TRUE(std::find(label.begin(), label.end(), 0xFFE6D2C8u) != label.end())
        << "full ink where glyphs cover";

    // UTF-8 text draws one glyph per character: an accented letter is about as wide as its plain one.
    const TInk plain =
        InkOf(texgen::PaintPattern("label", {"FF202020", "FFFFFFFF", "e"}, 64, 64), 64, 64, kBackground);
    const TInk accented = InkOf(texgen::PaintPattern("label", {"FF202020", "FFFFFFFF", "\xC3\xA9"}, 64, 64),
                                64, 64, kBackground);
    // Two blank labels would both measure -1 to -1 and pass the width comparison below, so ink is
    // required in each first.
    ASSERT_GE(plain.right, 0);
    ASSERT_GE(accented.right, 0);
    EXPECT_NEAR(plain.right - plain.left, accented.right - accented.left, 4);
}

TEST(TexGenFiles, ARowBecomesADdsFileOfItsSizeAndFormat)
{
    std::vector<TTextureRow> rows;
    std::string error;
    // Pure green has only the channel values 0 and 255, which DXT1's 5:6:5 colours hold exactly,
    // so the texel comparison at the end can be exact for the compressed row too.
    ASSERT_TRUE(texgen::ParseRecipe("T.dds 8x4 X8R8G8B8 solid FF102030\nU.dds 8x8 DXT1 solid FF00FF00\n",
                                    &rows, &error));
    for (const TTextureRow& row : rows)
    {
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(texgen::MakeTextureFile(row, &file, &error)) << error;
        d3dxtex::TextureImage image;
        ASSERT_TRUE(d3dxtex::ReadDds(file, image).Ok()) << row.sName;
        EXPECT_EQ(row.Format, image.format);
        EXPECT_EQ(row.nWidth, image.width);
        EXPECT_EQ(row.nHeight, image.height);
        EXPECT_EQ(1u, image.mipLevels);
        std::vector<std::uint32_t> argb;
        ASSERT_TRUE(d3dxtex::LevelToArgb(image.format, image.levels[0], argb).Ok());
        // The first texel stands for the whole picture, since a solid pattern paints them all
        // alike.
        EXPECT_EQ(texgen::PaintPattern(row.sPattern, row.Arguments, row.nWidth, row.nHeight)[0], argb[0]);
    }
}

// Both rows are valid recipe rows; the JPEG rule is applied by MakeTextureFile, whose error names
// the row's file. The upper-case ending of the first name must be recognised as well.
TEST(TexGenFiles, ARowNamedJpgBecomesAJpegPictureWithoutAlpha)
{
    std::vector<TTextureRow> rows;
    std::string error;
    ASSERT_TRUE(texgen::ParseRecipe("Maps/A_RenderMask.JPG 48x24 X8R8G8B8 solid FFFF8000\n"
                                    "Maps/B.jpg 48x24 A8R8G8B8 solid FFFF8000\n",
                                    &rows, &error))
        << error;
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(texgen::MakeTextureFile(rows[0], &file, &error)) << error;
    ASSERT_TRUE(d3dxtex::HasJpegSignature(file));
    d3dxtex::TextureImage image;
    ASSERT_TRUE(d3dxtex::ReadStbImage(file, D3DXIFF_JPG, image).Ok());
    EXPECT_EQ(48u, image.width);
    EXPECT_EQ(24u, image.height);
    EXPECT_FALSE(texgen::MakeTextureFile(rows[1], &file, &error)) << "a JPEG has no alpha";
    EXPECT_NE(std::string::npos, error.find("Maps/B.jpg"));
}

// Flags are three stripes; a 24-bit PNG comes from an X8R8G8B8 row, a 32-bit one from A8R8G8B8.
TEST(TexGenFiles, ARowNamedPngBecomesAPictureOfThreeOrFourChannels)
{
    // The colours differ only in their lowest byte, so masking with FF leaves the number of the
    // stripe. Six columns give two per stripe, and index 6 + x reads the second row.
    const auto stripes =
        texgen::PaintPattern("stripes", {"FF000001", "FF000002", "FF000003", "vertical"}, 6, 2);
    std::vector<std::uint32_t> secondRow;
    for (int x = 0; x < 6; ++x)
        secondRow.push_back(stripes[6 + x] & 0xFFu);
    EXPECT_EQ((std::vector<std::uint32_t>{1, 1, 2, 2, 3, 3}), secondRow);
    // 22 rows do not divide by three. The band follows 3 * y / 22 rounded down: row 7 gives 21 /
    // 22, band 0, row 8 gives 24 / 22, band 1, and row 15 gives 45 / 22, band 2.
    const auto bands =
        texgen::PaintPattern("stripes", {"FF000001", "FF000002", "FF000003", "horizontal"}, 1, 22);
    EXPECT_EQ(1u, bands[7] & 0xFFu);
    EXPECT_EQ(2u, bands[8] & 0xFFu);
    EXPECT_EQ(2u, bands[14] & 0xFFu);
    EXPECT_EQ(3u, bands[15] & 0xFFu);
    EXPECT_EQ(3u, bands[21] & 0xFFu);

    std::vector<TTextureRow> rows;
    std::string error;
    ASSERT_TRUE(texgen::ParseRecipe("F/ee.png 32x22 X8R8G8B8 stripes FF0072CE FF000000 FFFFFFFF horizontal\n"
                                    "F/fr.png 32x22 A8R8G8B8 stripes FF002395 FFFFFFFF FFED2939 vertical\n",
                                    &rows, &error))
        << error;
    // Indexed like the rows above: X8R8G8B8 gives three channels, A8R8G8B8 four.
    const int channels[] = {3, 4};
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(texgen::MakeTextureFile(rows[i], &file, &error)) << error;
        // Asserted before byte 25 is read below. Eight signature bytes, eight for the chunk's
        // length and type, eight for width and height and one for the bit depth put the colour
        // type at that offset.
        ASSERT_TRUE(d3dxtex::HasPngSignature(file)) << rows[i].sName;
        // The colour type of the header: 2 is RGB, 6 is RGBA.
        EXPECT_EQ(channels[i] == 3 ? 2 : 6, file[25]) << rows[i].sName;
        d3dxtex::TextureImage image;
        ASSERT_TRUE(d3dxtex::ReadStbImage(file, D3DXIFF_PNG, image).Ok());
        EXPECT_EQ(32u, image.width);
        EXPECT_EQ(22u, image.height);
    }
}

// Runs the program with the recipe and an empty output folder, then parses the same recipe here to
// learn which files to expect and with what size and format.
TEST(TexGenProgram, MakesEveryTextureOfTheProjectsRecipe)
{
    testkit::TempDir dir;
    const testkit::ProgramRun run =
        testkit::RunProgram({RE_TEXGEN_EXE, RE_TEXTURE_RECIPE, dir.Path().string()});
    ASSERT_EQ(0, run.exitCode) << run.err;
    std::vector<TTextureRow> rows;
    std::string error;
    ASSERT_TRUE(texgen::ParseRecipe(testkit::ReadWholeFile(RE_TEXTURE_RECIPE), &rows, &error)) << error;
    // Keeps the loop below from passing on a recipe with few or no rows.
    EXPECT_GE(rows.size(), 10u);
    for (const TTextureRow& row : rows)
    {
        d3dxtex::TextureImage image;
        const std::vector<std::uint8_t> file = Bytes(testkit::ReadWholeFile(dir.Path() / row.sName));
        // The file's kind follows from its name, so the reader is picked by the same name tests.
        const bool bJpeg = texgen::IsJpegName(row.sName);
        const bool bPng = texgen::IsPngName(row.sName);
        ASSERT_TRUE((bJpeg  ? d3dxtex::ReadStbImage(file, D3DXIFF_JPG, image)
                     : bPng ? d3dxtex::ReadStbImage(file, D3DXIFF_PNG, image)
                            : d3dxtex::ReadDds(file, image))
                        .Ok())
            << row.sName;
        EXPECT_EQ(row.nWidth, image.width) << row.sName;
        EXPECT_EQ(row.Format, image.format) << row.sName;
    }
}

// The first row is valid and only the second fails, so the missing output folder shows that the
// whole recipe is parsed before anything is written.
TEST(TexGenProgram, ABadRecipeFailsWithItsLineAndWritesNothing)
{
    testkit::TempDir dir;
    const auto recipe =
        dir.WriteFile("bad.recipe", "Textures/A.dds 4x4 A8R8G8B8 solid FFFFFFFF\nB.dds 4x4 Q8 solid 0\n");
    // The Data folder is not created beforehand, so its existence afterwards could only come from
    // the program.
    const testkit::ProgramRun run =
        testkit::RunProgram({RE_TEXGEN_EXE, recipe.string(), (dir.Path() / "Data").string()});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("line 2")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Data"));
    // Missing arguments give exit code 2, apart from the 1 of a bad recipe.
    EXPECT_EQ(2, testkit::RunProgram({RE_TEXGEN_EXE}).exitCode);
}

} // namespace
