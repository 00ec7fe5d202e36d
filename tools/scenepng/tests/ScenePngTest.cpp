// The scene picture tool: its drawing, the PNG files it writes and a stepped map.

#include "coreengine/Diagnostics/DebugLogFile.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/scenes/NamedScenes.h"
#include "testkit/RunProgram.h"
#include "testkit/TempDir.h"
#include "tools/scenepng/MapWorld.h"
#include "tools/scenepng/PngFile.h"
#include "tools/scenepng/ScenePicture.h"
#include "tools/scenepng/ScenePngRun.h"
#include "tools/scenepng/SceneRaster.h"

#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr std::uint32_t kBlack = 0x000000FFu;
constexpr std::uint32_t kRed = 0xFF0000FFu;

// A view where one pixel is one level unit: level (x, y) is pixel (x, 99 - y).
TLevelView UnitView()
{
    TLevelView view;
    view.fMinX = 0.0f;
    view.fMinY = 0.0f;
    view.fMaxX = 200.0f;
    view.fMaxY = 100.0f;
    return view;
}

// A picture read back from disk. It owns the decoded pixels and hands them to stbi_image_free, as
// they were allocated by stb and not with new.
struct TDecodedPng
{
    int nWidth = 0;
    int nHeight = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pPixels{nullptr, stbi_image_free};

    // Packs the bytes as 0xRRGGBBAA, the same layout CSceneRaster uses, so results compare
    // directly with the colour constants. Neither the position nor the pointer is checked here.
    std::uint32_t Pixel(int x, int y) const
    {
        const stbi_uc* p = pPixels.get() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(nWidth) +
                                            static_cast<std::size_t>(x)) *
                                               4u;
        return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
               static_cast<std::uint32_t>(p[2]) << 8 | p[3];
    }
};

TDecodedPng ReadPng(const std::string& path)
{
    TDecodedPng png;
    int nChannels = 0;
    // The last argument asks for four channels whatever the file holds, which Pixel relies on. A
    // failed load leaves pPixels null, so the tests assert on it before they read a pixel.
    png.pPixels.reset(stbi_load(path.c_str(), &png.nWidth, &png.nHeight, &nChannels, 4));
    return png;
}

class ScenePng : public ::testing::Test
{
protected:
    void SetUp() override { RestartDebugLogFile(); }
    void TearDown() override { RestartDebugLogFile(); }

    testkit::TempDir m_Dir;
    // Built from m_Dir's path, so it must be declared after m_Dir; it is then also destroyed
    // first. The relative file names in these tests depend on it.
    testkit::ScopedWorkingDir m_InDir{m_Dir.Path()};
};

} // namespace

TEST(SceneRaster, LinesAndDiscsLandWhereTheLevelPointsAre)
{
    CSceneRaster raster(200, 100, UnitView());
    raster.Clear(kBlack);
    // Half units hit pixel centres: y 80.5 becomes 100 - 80.5 - 0.5 = row 19, and x 20.5 to 120.5
    // becomes columns 20 to 120 with both ends drawn. Rows 18 and 20 prove the line is one pixel
    // thick.
    raster.DrawLine(D3DXVECTOR2(20.5f, 80.5f), D3DXVECTOR2(120.5f, 80.5f), kRed);
    EXPECT_EQ(raster.GetPixel(20, 19), kRed);
    EXPECT_EQ(raster.GetPixel(70, 19), kRed);
    EXPECT_EQ(raster.GetPixel(120, 19), kRed);
    EXPECT_EQ(raster.GetPixel(121, 19), kBlack);
    EXPECT_EQ(raster.GetPixel(70, 18), kBlack);
    EXPECT_EQ(raster.GetPixel(70, 20), kBlack);

    // The centre lands on pixel (150, 49) with a radius of 3 pixels, so column 152, two away, is
    // filled and column 154, four away, is not.
    raster.FillDisc(D3DXVECTOR2(150.5f, 50.5f), 3.0f, kRed);
    EXPECT_EQ(raster.GetPixel(150, 49), kRed);
    EXPECT_EQ(raster.GetPixel(152, 49), kRed);
    EXPECT_EQ(raster.GetPixel(154, 49), kBlack);
}

TEST(SceneRaster, AnythingOffThePictureIsClippedSafely)
{
    CSceneRaster raster(200, 100, UnitView());
    raster.Clear(kBlack);
    // Clipping must leave exactly the visible part, so both border pixels of row 49 are expected
    // to be red.
    raster.DrawLine(D3DXVECTOR2(-1e6f, 50.5f), D3DXVECTOR2(1e6f, 50.5f), kRed);
    // This line is still far below the picture when it reaches x = 0, so nothing of it may show.
    // Its length also checks that the clipping arithmetic copes with huge values.
    raster.DrawLine(D3DXVECTOR2(-1e30f, 70.5f), D3DXVECTOR2(1e30f, -1e30f), kRed);
    raster.DrawLine(D3DXVECTOR2(NAN, 0.0f), D3DXVECTOR2(10.0f, 10.0f), kRed);
    // Crosses all the picture's rows but stays left of it, so the left edge alone has to reject
    // it.
    raster.DrawLine(D3DXVECTOR2(-500.0f, -500.0f), D3DXVECTOR2(-400.0f, 900.0f), kRed);
    // The bounding box of this disc covers the picture, yet its pixels all lie outside the radius.
    raster.FillDisc(D3DXVECTOR2(1e9f, 1e9f), 1e9f, kRed);
    EXPECT_EQ(raster.GetPixel(0, 49), kRed);
    EXPECT_EQ(raster.GetPixel(199, 49), kRed);
    EXPECT_EQ(raster.GetPixel(100, 10), kBlack);
}

TEST_F(ScenePng, APictureFileHoldsWhatWasDrawn)
{
    CSceneRaster raster(200, 100, UnitView());
    raster.Clear(kBlack);
    // An upright line takes the steep branch of DrawLine, where x and y are swapped; it covers
    // rows 9 to 89 of column 10.
    raster.DrawLine(D3DXVECTOR2(10.5f, 10.5f), D3DXVECTOR2(10.5f, 90.5f), kRed);
    ASSERT_TRUE(WritePngFile("picture.png", raster));
    const TDecodedPng png = ReadPng("picture.png");
    ASSERT_NE(png.pPixels, nullptr);
    EXPECT_EQ(png.nWidth, 200);
    EXPECT_EQ(png.nHeight, 100);
    EXPECT_EQ(png.Pixel(10, 50), kRed);
    EXPECT_EQ(png.Pixel(11, 50), kBlack);
    EXPECT_FALSE(WritePngFile("no/such/folder/picture.png", raster));
}

TEST_F(ScenePng, ANamedSceneGivesOnePicturePerInterval)
{
    TScenePngOptions options;
    std::string error;
    ASSERT_TRUE(ParseScenePngOptions(
        {"--scene", "AreaRing", "--steps", "20", "--every", "10", "--width", "480", "--out", "ring"}, options,
        error))
        << error;
    const auto written = WriteScenePictures(options, error);
    // A picture before the first step and one after steps 10 and 20 make three, so the last has
    // the number 0002.
    ASSERT_EQ(written.size(), 3u) << error;
    EXPECT_EQ(written[2], "ring0002.png");
    const TDecodedPng png = ReadPng(written[2]);
    ASSERT_NE(png.pPixels, nullptr);
    EXPECT_EQ(png.nWidth, 480);
    // The default view is 2020 by 1180 units, and 480 * 1180 / 2020 = 280.4.
    EXPECT_EQ(png.nHeight, 280);
}

TEST_F(ScenePng, TheTestMapIsDrawnWithItsBoundaryWhereItsOutlineSaysAndBodiesFall)
{
    CMapWorld world;
    const std::string map = std::string(RE_CONTENT_SOURCE_DIR) + "/Data/Maps/TestMap.XML";
    ASSERT_EQ(world.LoadMap(map.c_str(), ""), 5);
    world.DropBodies(2);
    // Read before the run, since the test compares heights; y points up, so a falling body's y
    // gets smaller.
    const float fStartY = world.Scene().Physics().m_Balls[0]->m_vPos.y;
    world.Scene().Run(120);
    EXPECT_LT(world.Scene().Physics().m_Balls[0]->m_vPos.y, fStartY - 10.0f);

    TLevelView view;
    // Half the default view's 2020 by 1180 units, so one pixel is two units in both directions.
    CSceneRaster raster(1010, 590, view);
    std::vector<const CLineObject*> lines;
    for (int k = 0; k < world.Scene().GetLineCount(); ++k)
        lines.push_back(&world.Scene().Line(k));
    DrawScenePicture(raster, world.Scene().Physics(), lines);
    // The boundary's left edge runs through outline pixel x 40: level x 40 * 1920 / 1919.
    const D3DXVECTOR2 onLeftEdge = raster.ToPixel(D3DXVECTOR2(40.0f * 1920.0f / 1919.0f, 540.0f));
    // The point maps to x = (40.02 + 50) * 0.5 - 0.5 = 44.51, which rounds to column 45. The
    // second check looks at column 42, six units further out, where no line may be.
    EXPECT_EQ(raster.GetPixel(static_cast<int>(std::lround(onLeftEdge.x)),
                              static_cast<int>(std::lround(onLeftEdge.y))),
              ScenePictureColors::kLine);
    EXPECT_EQ(raster.GetPixel(static_cast<int>(std::lround(onLeftEdge.x)) - 3,
                              static_cast<int>(std::lround(onLeftEdge.y))),
              ScenePictureColors::kBackground);
}

TEST(ScenePngOptions, BadCommandLinesAreRefused)
{
    // One mistake per row: no source, two sources, a missing value, a step count that is no
    // number, an interval of 0, an excessive width and an unknown option.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--scene", "AreaRing", "--map", "Map.XML"},
        {"--scene"},
        {"--scene", "AreaRing", "--steps", "ten"},
        {"--scene", "AreaRing", "--every", "0"},
        {"--scene", "AreaRing", "--width", "100000"},
        {"--scene", "AreaRing", "--colour", "red"},
    };
    for (const auto& args : bad)
    {
        // Fresh for each row, so a message left by the previous one cannot satisfy the check.
        TScenePngOptions options;
        std::string error;
        EXPECT_FALSE(ParseScenePngOptions(args, options, error)) << args.size();
        EXPECT_FALSE(error.empty());
    }
    TScenePngOptions options;
    std::string error;
    // An unknown scene name is still a valid command line; it is refused only when the scene is to
    // be run.
    ASSERT_TRUE(ParseScenePngOptions({"--scene", "NoSuchScene"}, options, error));
    EXPECT_TRUE(WriteScenePictures(options, error).empty());
    EXPECT_NE(error.find("NoSuchScene"), std::string::npos);
}

TEST(ScenePngOptions, TheUsageNamesEveryScene)
{
    const std::string usage = ScenePngUsage();
    // With no names the loop below would pass without checking anything.
    ASSERT_FALSE(NamedScenes::Names().empty());
    for (std::string_view name : NamedScenes::Names())
    {
        // The leading space keeps a name from matching the tail of a longer one.
        EXPECT_NE(usage.find(" " + std::string(name)), std::string::npos) << name;
        EXPECT_NE(NamedScenes::Build(name), nullptr) << name;
    }
    const testkit::ProgramRun run = testkit::RunProgram({RE_SCENEPNG_EXE});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, usage);
}

// A map one of whose files does not load is refused whole, with every such file and its reason on
// standard error, even when its other files gave lines to draw.
TEST_F(ScenePng, ADamagedMapFailsWithTheFileAndReasonOnStandardError)
{
    // The text ends inside the LineObject tag, so the map file itself cannot be parsed.
    m_Dir.WriteFile("Broken.XML", "<?xml version=\"1.0\"?>\n<Map>\n<LineObject Name=\"Lid\"\n");
    m_Dir.WriteFile("Broken/Object0.XML",
                    "<Outline><count>3</count><data>10 10 500 10 500 500</data></Outline>");
    // Two points need four numbers, but the third entry is a letter and the fourth is absent.
    m_Dir.WriteFile("Broken/Spike0.XML", "<Outline><count>2</count><data>1 2 x</data></Outline>");
    const testkit::ProgramRun run =
        testkit::RunProgram({RE_SCENEPNG_EXE, "--map", "Broken.XML", "--steps", "0", "--out", "frame"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("re-scenepng: the map \"Broken.XML\" is damaged:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Line file \"Broken.XML\", line "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Line file \"Broken/Spike0.XML\""), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Object0.XML"), std::string::npos) << "a file that loaded is no problem";
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "frame0000.png"));
}

TEST_F(ScenePng, TheShippedTestMapHasNoProblems)
{
    const std::string map = std::string(RE_CONTENT_SOURCE_DIR) + "/Data/Maps/TestMap.XML";
    // Even with 0 steps the picture before the first step is written, under the default prefix
    // "frame".
    const testkit::ProgramRun run = testkit::RunProgram({RE_SCENEPNG_EXE, "--map", map, "--steps", "0"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Path() / "frame0000.png"));
}
