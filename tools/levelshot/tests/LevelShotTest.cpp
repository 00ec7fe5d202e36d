// re-levelshot run as a program under the display the tests run on (xvfb-run -a), in the build folder
// where Data/ is. Its picture is read back: the level's layers, the sample map's lift picture where the
// map puts it and the Drobbles must be in it, not an empty or black frame.
#include "tools/levelshot/LevelShot.h"
#include "testkit/RunProgram.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

struct FreePixels
{
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};

TEST(LevelShotOptions, ReadsTheEventAndRefusesBadValues)
{
    TLevelShotOptions options;
    std::string error;
    const char* good[] = {"re-levelshot", "--event",    "1,2,3", "--updates", "120",
                          "--map",        "Sample.XML", "--out", "x.png"};
    ASSERT_TRUE(ParseLevelShotOptions(9, good, options, error)) << error;
    EXPECT_EQ(1, options.anEvent[0]);
    EXPECT_EQ(2, options.anEvent[1]);
    EXPECT_EQ(3, options.anEvent[2]);
    EXPECT_EQ(120, options.nUpdates);
    EXPECT_EQ("Sample.XML", options.mapName);
    EXPECT_EQ("x.png", options.outPath);
    const char* bad[][3] = {{"re-levelshot", "--event", "1,0,1"},   {"re-levelshot", "--event", "1,1"},
                            {"re-levelshot", "--event", "1,1,1x"},  {"re-levelshot", "--updates", "-3"},
                            {"re-levelshot", "--drobbles", "many"}, {"re-levelshot", "--colour", "red"}};
    for (const auto& args : bad)
    {
        TLevelShotOptions refused;
        EXPECT_FALSE(ParseLevelShotOptions(3, args, refused, error)) << args[1] << " " << args[2];
    }
    const char* missing[] = {"re-levelshot", "--out"};
    EXPECT_FALSE(ParseLevelShotOptions(2, missing, options, error));
}

struct TPicture
{
    int nWidth = 0;
    int nHeight = 0;
    std::unique_ptr<unsigned char, FreePixels> pixels;

    const unsigned char* At(int x, int y) const
    {
        return pixels.get() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(nWidth) +
                               static_cast<std::size_t>(x)) *
                                  4u;
    }
    int Count(bool (*pfnMatches)(const unsigned char*)) const
    {
        int n = 0;
        for (int i = 0; i < nWidth * nHeight; ++i)
            n += pfnMatches(pixels.get() + static_cast<std::size_t>(i) * 4) ? 1 : 0;
        return n;
    }
};

// The box around the pixels that match, and the matching pixels outside another box.
struct TBox
{
    int nLeft = 1 << 30;
    int nTop = 1 << 30;
    int nRight = -1;
    int nBottom = -1;

    bool Contains(int x, int y) const { return x >= nLeft && x <= nRight && y >= nTop && y <= nBottom; }
};

TBox BoxOf(const TPicture& picture, bool (*pfnMatches)(const unsigned char*))
{
    TBox box;
    for (int y = 0; y < picture.nHeight; ++y)
    {
        for (int x = 0; x < picture.nWidth; ++x)
        {
            if (!pfnMatches(picture.At(x, y)))
                continue;
            box.nLeft = std::min(box.nLeft, x);
            box.nRight = std::max(box.nRight, x);
            box.nTop = std::min(box.nTop, y);
            box.nBottom = std::max(box.nBottom, y);
        }
    }
    return box;
}

int CountOutside(const TPicture& picture, bool (*pfnMatches)(const unsigned char*), const TBox& box)
{
    int n = 0;
    for (int y = 0; y < picture.nHeight; ++y)
    {
        for (int x = 0; x < picture.nWidth; ++x)
            n += !box.Contains(x, y) && pfnMatches(picture.At(x, y)) ? 1 : 0;
    }
    return n;
}

TPicture Shoot(const std::string& mapArgument)
{
    testkit::TempDir dir;
    const std::string out = (dir.Path() / "level.png").string();
    const testkit::ProgramRun run =
        testkit::RunProgram({"/bin/sh", "-c",
                             std::string("cd '") + RE_BUILD_DIR + "' && '" + RE_LEVELSHOT_EXE +
                                 "' --event 1,1,1 --updates 60 " + mapArgument + " --out '" + out + "'"});
    EXPECT_EQ(0, run.exitCode) << run.out << run.err;
    TPicture picture;
    int nChannels = 0;
    picture.pixels.reset(stbi_load(out.c_str(), &picture.nWidth, &picture.nHeight, &nChannels, 4));
    return picture;
}

// The background's blue-to-purple gradient (the event's own background), the test map's blue-green
// grid, the sample map's orange lift and the first Drobble's red: each is in the picture it belongs to.
bool BackgroundTint(const unsigned char* p)
{
    return p[2] > p[1] + 10 && p[2] > p[0];
}
bool GridLine(const unsigned char* p)
{
    return p[1] > 100 && p[2] > 120 && p[0] < p[1];
}
bool OrangeLift(const unsigned char* p)
{
    return p[0] > 200 && p[1] > 120 && p[2] < 90;
}
bool Red(const unsigned char* p)
{
    return p[0] > 120 && p[1] < 60 && p[2] < 60;
}

// The first event plays the sample map: its lift is drawn with its own picture, centred across the
// level as the map places it, in the lower half of the letterboxed level; the Drobbles fall beside it.
TEST(LevelShot, TheFirstEventShowsTheSampleMapsLiftPictureAndDrobbles)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (xvfb-run -a)";
    const TPicture picture = Shoot("");
    ASSERT_NE(nullptr, picture.pixels) << "no picture written";
    const int nPixels = picture.nWidth * picture.nHeight;
    EXPECT_GT(picture.Count(BackgroundTint), nPixels / 2)
        << "the background layer fills the letterboxed screen";
    ASSERT_GT(picture.Count(OrangeLift), 400) << "the lift's picture is drawn";
    const TBox lift = BoxOf(picture, OrangeLift);
    const int nCentreX = (lift.nLeft + lift.nRight) / 2;
    EXPECT_NEAR(picture.nWidth / 2, nCentreX, picture.nWidth / 50) << "the lift is centred across the level";
    EXPECT_GT(lift.nTop, picture.nHeight / 2) << "the lift hangs in the lower half";
    EXPECT_LT(lift.nRight - lift.nLeft, picture.nWidth / 4) << "a bar, not a filled screen";
    const int nRedElsewhere = CountOutside(picture, Red, lift);
    EXPECT_GT(nRedElsewhere, 10) << "the red Drobble is drawn away from the lift";
    EXPECT_LT(nRedElsewhere, nPixels / 100) << "a Drobble is a small blob, not a red screen";
}

// The test map's own picture, the grid, drawn over the background; its lift has no picture.
TEST(LevelShot, TheTestMapShowsItsGridAndDrobbles)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (xvfb-run -a)";
    const TPicture picture = Shoot("--map TestMap.XML");
    ASSERT_NE(nullptr, picture.pixels);
    const int nPixels = picture.nWidth * picture.nHeight;
    EXPECT_GT(picture.Count(BackgroundTint), nPixels / 2);
    EXPECT_GT(picture.Count(GridLine), 1000) << "the main layer's grid is drawn over the background";
    EXPECT_EQ(0, picture.Count(OrangeLift)) << "no lift picture on the test map";
    EXPECT_GT(picture.Count(Red), 10) << "the red Drobble is drawn";
    EXPECT_LT(picture.Count(Red), nPixels / 100);
}

TEST(LevelShot, AMissingEventIsRefused)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (xvfb-run -a)";
    const testkit::ProgramRun run = testkit::RunProgram(
        {"/bin/sh", "-c",
         std::string("cd '") + RE_BUILD_DIR + "' && '" + RE_LEVELSHOT_EXE + "' --event 9,9,9"});
    EXPECT_NE(0, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("no event 9,9,9")) << run.err;
}

} // namespace
