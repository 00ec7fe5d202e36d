// The country flag atlas: built from the sample flag pictures and from pictures made here (the 29th
// flag on the second row, tall and wide pictures cut to their cell, 24-bit pictures converted, the
// 281st left out, names that are not flags passed over), its index refused when its count passes its
// size, codes found in either case, and the game's loading: built once into the cache folder when the
// data folder has no atlas, the install untouched, a second load reading nothing.

#include "powder/GUI/CountryFlagAtlas.h"

#include "coreengine/Graphics/Render/RenderVertex.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "platform/d3dx9/TextureCodec/DdsReader.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"
#include "platform/d3dx9/TextureCodec/StbImageCodec.h"
#include "platform/d3dx9/TextureCodec/TextureImage.h"
#include "powder/GUI/CountryFlagAtlasBuild.h"
#include "powder/GUI/CountryFlagIndex.h"
#include "powder/GUI/GUILayer.h"
#include "powder/fuzz/FlagIndexFuzz.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/Screenshot.h"
#include "testkit/TempDir.h"

#include "testkit/fuzz/CorpusRunner.h"

#include <gtest/gtest.h>

#include "SourceDir.h"
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gui_test
{
namespace
{

namespace fs = std::filesystem;

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

struct TAtlasPixels
{
    unsigned nWidth = 0;
    unsigned nHeight = 0;
    std::vector<std::uint32_t> argb;

    std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y) * nWidth + x]; }
};

// A picture of one colour, with or without alpha, written as a PNG.
void WritePicture(const fs::path& path, unsigned nWidth, unsigned nHeight, std::uint32_t dwColour,
                  bool bAlpha)
{
    d3dxtex::TextureShape shape;
    shape.format = bAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    shape.width = nWidth;
    shape.height = nHeight;
    d3dxtex::TextureImage image;
    ASSERT_TRUE(d3dxtex::CreateTextureImage(shape, image).Ok());
    const std::vector<std::uint32_t> texels(static_cast<std::size_t>(nWidth) * nHeight, dwColour);
    ASSERT_TRUE(d3dxtex::LevelFromArgb(shape.format, texels, image.levels[0]).Ok());
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(d3dxtex::WritePng(image, file).Ok());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

TAtlasPixels ReadAtlas(const fs::path& folder)
{
    std::ifstream in(folder / kFlagAtlasTextureName, std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    d3dxtex::TextureImage image;
    TAtlasPixels pixels;
    if (!d3dxtex::ReadDds(file, image).Ok() ||
        !d3dxtex::LevelToArgb(image.format, image.levels[0], pixels.argb).Ok())
        return pixels;
    pixels.nWidth = image.width;
    pixels.nHeight = image.height;
    return pixels;
}

std::vector<_scountry_ID> ReadIndexFile(const fs::path& folder)
{
    std::ifstream in(folder / kFlagAtlasIndexName, std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    std::vector<_scountry_ID> codes;
    EXPECT_TRUE(ReadCountryFlagIndex(file.data(), file.size(), codes, nullptr));
    return codes;
}

std::string CodeText(_scountry_ID code)
{
    return {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
}

// The content's Data/ with the flag folder a real folder of links to the sample pictures only, so
// that the data folder has no atlas.
void LinkContentWithoutAtlas(const fs::path& game)
{
    const fs::path built(RE_BUILT_DATA_DIR);
    const fs::path flags = fs::path("GUI") / "Icons" / "DrobbleTV" / "Flags";
    fs::path from = built;
    fs::path to = game / "Data";
    for (const fs::path& step : flags)
    {
        fs::create_directories(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(from))
        {
            if (entry.path().filename() != step)
                fs::create_symlink(entry.path(), to / entry.path().filename());
        }
        from /= step;
        to /= step;
    }
    fs::create_directories(to);
    for (const std::string& name : ListFlagPictures(from.string()))
        fs::create_symlink(from / name, to / name);
}

class CountryFlagAtlasTest : public GUITest
{
protected:
    void TearDown() override
    {
        GetCountryFlagAtlas()->Release();
        GUITest::TearDown();
    }
    IDirect3DDevice9* Device3D() const { return D3D(); }
    testkit::TempDir m_Folder;
};

TEST_F(CountryFlagAtlasTest, TheSampleFlagsBuildAnAtlasAndItsIndex)
{
    const fs::path flags = fs::path(RE_BUILT_DATA_DIR) / "GUI" / "Icons" / "DrobbleTV" / "Flags";
    std::vector<_scountry_ID> codes;
    ASSERT_TRUE(BuildCountryFlagAtlas(Device3D(), flags.string(), m_Folder.Path().string(), &codes));
    const TAtlasPixels atlas = ReadAtlas(m_Folder.Path());
    ASSERT_EQ(1024u, atlas.nWidth);
    ASSERT_EQ(256u, atlas.nHeight);
    testkit::SaveScreenshot("flags", atlas.nWidth, atlas.nHeight, atlas.argb);
    std::string order;
    for (_scountry_ID code : ReadIndexFile(m_Folder.Path()))
        order += CodeText(code) + " ";
    EXPECT_EQ("PL be de ee fr hu ie it nl us ", order) << "by name, the capitals first, codes as named";
    EXPECT_EQ(codes, ReadIndexFile(m_Folder.Path()));
    // fr (cell 4): blue, white, red side by side.
    EXPECT_EQ(0xFF002395u, atlas.At(FlagCellLeft(4) + 2, FlagCellTop(4) + 10));
    EXPECT_EQ(0xFFED2939u, atlas.At(FlagCellLeft(4) + 30, FlagCellTop(4) + 10));
    // ee (cell 3) has no alpha channel: converted, it is opaque.
    EXPECT_EQ(0xFF0072CEu, atlas.At(FlagCellLeft(3), FlagCellTop(3)));
    // hu (cell 5) is 40 wide: the gap to the next cell stays clear.
    EXPECT_EQ(0xFFCE2939u, atlas.At(FlagCellLeft(5) + 31, FlagCellTop(5)));
    EXPECT_EQ(0u, atlas.At(FlagCellLeft(5) + 32, FlagCellTop(5)));
    EXPECT_EQ(0u, atlas.At(FlagCellLeft(6) - 1, FlagCellTop(6)));
    EXPECT_EQ(0u, atlas.At(0, 0)) << "outside the flags: transparent black";
}

TEST_F(CountryFlagAtlasTest, CellsRowsAndOddPicturesKeepInsideTheAtlas)
{
    const fs::path source = m_Folder.Path() / "flags";
    const fs::path out = m_Folder.Path() / "out";
    fs::create_directories(source);
    // 281 flags named a0 .. ?? in order; the first is tall, the second wide, the third 24-bit.
    for (int i = 0; i < 281; ++i)
    {
        const std::string name =
            std::string{static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)};
        const unsigned nWidth = i == 1 ? 48 : 32;
        const unsigned nHeight = i == 0 ? 30 : 22;
        WritePicture(source / (name + ".png"), nWidth, nHeight, i % 2 ? kBlue : kRed, i != 2);
    }
    // Not flags: a three-letter name, another extension; a picture that does not decode takes no cell.
    WritePicture(source / "abc.png", 32, 22, kBlue, true);
    WritePicture(source / "zz.bmp", 32, 22, kBlue, true);
    std::ofstream(source / "0a.PNG") << "not a picture";
    std::vector<_scountry_ID> codes;
    ASSERT_TRUE(BuildCountryFlagAtlas(Device3D(), source.string(), out.string(), &codes));
    ASSERT_EQ(280u, codes.size()) << "the 281st is left out";
    EXPECT_EQ(MakeCountryID('a', 'a'), codes[0]);
    EXPECT_EQ(MakeCountryID('k', 't'), codes[279]);
    const TAtlasPixels atlas = ReadAtlas(out);
    ASSERT_EQ(1024u, atlas.nWidth);
    struct TCase
    {
        const char* pszWhat;
        int x;
        int y;
        std::uint32_t dwExpected;
    };
    const TCase cases[] = {
        {"the first flag at (2, 1)", 2, 1, kRed},
        {"the tall flag's 22nd row", 2, 22, kRed},
        {"the tall flag cut below its 22nd row", 2, 23, 0u},
        {"the wide flag's last column", FlagCellLeft(1) + 31, 1, kBlue},
        {"the wide flag cut at 32 columns", FlagCellLeft(1) + 32, 1, 0u},
        {"the 24-bit flag opaque", FlagCellLeft(2), 1, kRed},
        {"the 29th flag at column 0, pixel row 25", 2, 25, kRed},
        {"above the 29th flag", 2, 24, 0u},
        {"the 280th flag in the last cell", FlagCellLeft(279) + 31, FlagCellTop(279) + 21, kBlue},
        {"below the last row", 2, 241, 0u},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.dwExpected, atlas.At(c.x, c.y)) << c.pszWhat;
    EXPECT_EQ(FlagCellTop(28), 25);
}

// The game builds only when it finds no atlas, so a build whose files cannot both be put in place
// must say so and leave no atlas behind. A folder in a file's place makes its rename fail.
TEST_F(CountryFlagAtlasTest, ABuildThatCannotPutAFileInPlaceFailsAndLeavesNoNewAtlas)
{
    const fs::path source = m_Folder.Path() / "flags";
    fs::create_directories(source);
    WritePicture(source / "fr.png", 32, 22, kBlue, true);
    for (const char* pszBlocked : {kFlagAtlasIndexName, kFlagAtlasTextureName})
    {
        SCOPED_TRACE(pszBlocked);
        const fs::path out = m_Folder.Path() / (std::string("out-") + pszBlocked);
        fs::create_directories(out / pszBlocked / "in-the-way");
        EXPECT_FALSE(BuildCountryFlagAtlas(Device3D(), source.string(), out.string(), nullptr));
        EXPECT_FALSE(fs::is_regular_file(out / kFlagAtlasTextureName)) << "no atlas the game would take";
        EXPECT_FALSE(fs::exists(out / (std::string(pszBlocked) + ".part"))) << "no partial file left";
    }
}

TEST_F(CountryFlagAtlasTest, AnIndexWhoseCountPassesItsSizeIsRefusedAndCodesMatchInEitherCase)
{
    EXPECT_GE(
        fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/powder/fuzz/corpus/flagindex", FlagIndexFuzzOne),
        5u);
    struct TCase
    {
        const char* pszWhat;
        std::vector<std::uint8_t> bytes;
        bool bAccepted;
    };
    const TCase cases[] = {
        {"two codes", {2, 0, 0, 0, 'u', 's', 'd', 'e'}, true},
        {"a count past the bytes", {3, 0, 0, 0, 'u', 's', 'd', 'e'}, false},
        {"a count past the atlas", {0x19, 1, 0, 0, 'u', 's'}, false},
        {"no count", {2, 0}, false},
    };
    for (const TCase& c : cases)
    {
        std::vector<_scountry_ID> codes = {7};
        EXPECT_EQ(c.bAccepted, ReadCountryFlagIndex(c.bytes.data(), c.bytes.size(), codes, nullptr))
            << c.pszWhat;
        if (!c.bAccepted)
        {
            EXPECT_EQ(std::vector<_scountry_ID>{7}, codes) << c.pszWhat;
        }
    }

    CCountryFlagAtlas atlas;
    for (const char* pszCode : {"us", "PL", "de"})
        atlas.m_aCountryIDs.Add(MakeCountryID(pszCode[0], pszCode[1]));
    EXPECT_EQ(0, atlas.FindCell(MakeCountryID('u', 's')));
    EXPECT_EQ(1, atlas.FindCell(MakeCountryID('p', 'l'))) << "a picture named in capitals";
    EXPECT_EQ(1, atlas.FindCell(MakeCountryID('P', 'L')));
    EXPECT_EQ(2, atlas.FindCell(MakeCountryID('D', 'e')));
    EXPECT_EQ(0, atlas.FindCell(MakeCountryID('x', 'x'))) << "unknown: cell 0";
    EXPECT_EQ(0, atlas.FindCell(0)) << "no country: cell 0";
}

class CountryFlagAtlasLoadTest : public CountryFlagAtlasTest
{
protected:
    void LinkContent(const fs::path& game) override { LinkContentWithoutAtlas(game); }
};

TEST_F(CountryFlagAtlasLoadTest, WithoutAnAtlasInTheDataTheGameBuildsOneIntoTheCacheOnce)
{
    const fs::path installed = m_World.Root() / "game" / "Data" / "GUI" / "Icons" / "DrobbleTV" / "Flags";
    const std::vector<std::string> before = ListFlagPictures(installed.string());
    ASSERT_EQ(10u, before.size());
    CCountryFlagAtlas& atlas = *GetCountryFlagAtlas();
    CTextureHandle* pTexture = atlas.Load();
    ASSERT_NE(nullptr, pTexture);
    EXPECT_EQ(1024u, atlas.m_uTextureWidth);
    EXPECT_EQ(256u, atlas.m_uTextureHeight);
    EXPECT_EQ(10, atlas.m_aCountryIDs.GetSize());
    const fs::path cache = m_World.Root() / "cache" / "RozarEzadeviz" / "Flags";
    EXPECT_TRUE(fs::exists(cache / kFlagAtlasTextureName));
    EXPECT_TRUE(fs::exists(cache / kFlagAtlasIndexName));
    int nInstalled = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(installed))
        ++nInstalled;
    EXPECT_EQ(10, nInstalled) << "the install is untouched";

    // The flag of a code on a layer: its cell's corners, half a texel in.
    CGUILayer* pLayer = TextureLayer("DrobbleTV/No_Clip.DDS", 640, 360);
    ASSERT_NE(nullptr, pLayer);
    ASSERT_NE(nullptr, pLayer->GetRenderObject());
    atlas.SetLayerFlag(pLayer, MakeCountryID('F', 'R'));
    const TRenderVertex* pCorners = pLayer->GetRenderObject()->GetVertices();
    EXPECT_FLOAT_EQ((FlagCellLeft(4) + 0.5f) / 1024.0f, pCorners[0].u0);
    EXPECT_FLOAT_EQ((FlagCellLeft(4) + 32.5f) / 1024.0f, pCorners[1].u0);
    EXPECT_FLOAT_EQ((FlagCellTop(4) + 22.5f) / 256.0f, pCorners[0].v0);
    EXPECT_FLOAT_EQ((FlagCellTop(4) + 0.5f) / 256.0f, pCorners[3].v0);
    atlas.SetLayerCell(pLayer, 10);
    EXPECT_FLOAT_EQ((FlagCellLeft(4) + 0.5f) / 1024.0f, pCorners[0].u0)
        << "a cell past the list changes nothing";
    CGUILayer::Destroy(pLayer);

    // Once loaded, nothing is read again.
    fs::remove(cache / kFlagAtlasTextureName);
    fs::remove(cache / kFlagAtlasIndexName);
    EXPECT_EQ(pTexture, atlas.Load());
    EXPECT_EQ(10, atlas.m_aCountryIDs.GetSize());
    EXPECT_FALSE(fs::exists(cache / kFlagAtlasTextureName)) << "no second build";
}

} // namespace
} // namespace gui_test
