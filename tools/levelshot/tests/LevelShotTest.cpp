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
#include <filesystem>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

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
                            {"re-levelshot", "--drobbles", "many"}, {"re-levelshot", "--colour", "red"},
                            {"re-levelshot", "--post", "2"}};
    for (const auto& args : bad)
    {
        TLevelShotOptions refused;
        EXPECT_FALSE(ParseLevelShotOptions(3, args, refused, error)) << args[1] << " " << args[2];
    }
    const char* post[] = {"re-levelshot", "--post", "1"};
    ASSERT_TRUE(ParseLevelShotOptions(3, post, options, error)) << error;
    EXPECT_TRUE(options.bPostProcess);
    const char* missing[] = {"re-levelshot", "--out"};
    EXPECT_FALSE(ParseLevelShotOptions(2, missing, options, error));
    const char* particles[] = {"re-levelshot", "--shape", "Star", "--drops", "3000", "--ribbons", "6"};
    ASSERT_TRUE(ParseLevelShotOptions(7, particles, options, error)) << error;
    EXPECT_EQ("Star", options.shapeName);
    EXPECT_EQ(3000, options.nDrops);
    EXPECT_EQ(6, options.nRibbons);
    const char* badDrops[] = {"re-levelshot", "--drops", "-1"};
    EXPECT_FALSE(ParseLevelShotOptions(3, badDrops, options, error));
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

template <typename Matches> TBox BoxWhere(const TPicture& picture, Matches matches)
{
    TBox box;
    for (int y = 0; y < picture.nHeight; ++y)
    {
        for (int x = 0; x < picture.nWidth; ++x)
        {
            if (!matches(x, y))
                continue;
            box.nLeft = std::min(box.nLeft, x);
            box.nRight = std::max(box.nRight, x);
            box.nTop = std::min(box.nTop, y);
            box.nBottom = std::max(box.nBottom, y);
        }
    }
    return box;
}

TBox BoxOf(const TPicture& picture, bool (*pfnMatches)(const unsigned char*))
{
    return BoxWhere(picture, [&](int x, int y) { return pfnMatches(picture.At(x, y)); });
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

TPicture Shoot(const std::string& mapArgument, const std::string& updates = "--updates 60")
{
    testkit::TempDir dir;
    const std::string out = (dir.Path() / "level.png").string();
    const testkit::ProgramRun run =
        testkit::RunProgram({"/bin/sh", "-c",
                             std::string("cd '") + RE_BUILD_DIR + "' && '" + RE_LEVELSHOT_EXE +
                                 "' --event 1,1,1 " + updates + " " + mapArgument + " --out '" + out + "'"});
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
// level as the map places it, in the lower half of the level before it starts to rise; the Drobbles are
// dropped beside it.
TEST(LevelShot, TheFirstEventShowsTheSampleMapsLiftPictureAndDrobbles)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (xvfb-run -a)";
    const TPicture picture = Shoot("", "--updates 1");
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

// The lift's picture moves with its line: a Drobble dropped on the lift rides on the picture while the
// lift rises, two seconds into the level (the line has risen a tenth of the level's height by then).
TEST(LevelShot, ADrobbleOnTheLiftRestsOnTheLiftsPicture)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (xvfb-run -a)";
    // One Drobble, dropped in the middle of the level: over the lift.
    const TPicture picture = Shoot("--drobbles 1", "--updates 120");
    ASSERT_NE(nullptr, picture.pixels);
    ASSERT_GT(picture.Count(OrangeLift), 400);
    const TBox lift = BoxOf(picture, OrangeLift);
    int nRedOnTop = 0;
    for (int y = std::max(0, lift.nTop - 30); y <= lift.nTop + 2; ++y)
    {
        for (int x = lift.nLeft; x <= lift.nRight; ++x)
            nRedOnTop += Red(picture.At(x, y)) ? 1 : 0;
    }
    EXPECT_GT(nRedOnTop, 20) << "the Drobble sits on the lift's top edge";
}

// Particles asked for on the command line are made and reported: every slice's live records, the
// confetti job's time, the splash sounds and the streamers; an unknown shape is refused by name.
TEST(LevelShot, ParticlesInMotionAreMadeAndReported)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (xvfb-run -a)";
    testkit::TempDir dir;
    const std::string command = std::string("cd '") + RE_BUILD_DIR + "' && '" + RE_LEVELSHOT_EXE +
                                "' --event 1,1,1 --updates 90 --out '" + (dir.Path() / "p.png").string() +
                                "' ";
    const testkit::ProgramRun run =
        testkit::RunProgram({"/bin/sh", "-c", command + "--shape Star --drops 3000 --ribbons 3"});
    ASSERT_EQ(0, run.exitCode) << run.out << run.err;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(0 LiquidParticles [1-9]\d{2,}, )"))) << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(3 ConfettiParticle [6-9]\d\d, )"))) << run.out;
    EXPECT_TRUE(std::regex_search(
        run.out, std::regex(R"(confetti job: last [0-9.]+ ms, mean [0-9.]+ ms over [1-9]\d* runs)")))
        << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(splash sounds: [1-9]\d* .*; streamers 3)")))
        << run.out;

    const testkit::ProgramRun refused = testkit::RunProgram({"/bin/sh", "-c", command + "--shape Nothing"});
    EXPECT_EQ(2, refused.exitCode);
    EXPECT_NE(std::string::npos, refused.err.find("no confetti shape \"Nothing\"")) << refused.err;
}

// Every Drobble wears a face to the end of a run: the shape builder's small ones the tool drops (a face
// sized to fit them) as well as the round's large ones (the game's face).
TEST(LevelShot, EveryDrobbleWearsAFaceToTheEndOfTheRun)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (xvfb-run -a)";
    testkit::TempDir dir;
    const testkit::ProgramRun run = testkit::RunProgram(
        {"/bin/sh", "-c",
         std::string("cd '") + RE_BUILD_DIR + "' && '" + RE_LEVELSHOT_EXE +
             "' --event 1,1,1 --updates 300 --drobbles 3 --out '" + (dir.Path() / "f.png").string() + "'"});
    ASSERT_EQ(0, run.exitCode) << run.out << run.err;
    const std::regex faced(R"(face of group \d+: size [0-9.]+, ball \d+, )");
    const auto nFaced =
        std::distance(std::sregex_iterator(run.out.begin(), run.out.end(), faced), std::sregex_iterator());
    EXPECT_GE(nFaced, 3) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find(": none,")) << "a Drobble without a face\n" << run.out;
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

// The painted solids' mossy stone: green a little above red, blue below both, as no background,
// grid, lift or Drobble is.
bool Stone(const unsigned char* p)
{
    return p[1] >= p[0] && p[1] - p[0] < 50 && p[2] < p[1] && p[1] > 50;
}

// The map's front picture is painted from its collision outlines, so a Drobble at rest stands on
// painted stone: the first stone below it is within a few pixels, and there is none just above it.
TEST(LevelShot, ADrobbleAtRestStandsOnThePaintedFloor)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (xvfb-run -a)";
    // The test map: no lift picture whose dark squares would read as red. The rounds event made for
    // it brings a body of its own (the Freestyle event's large meshed Drobbles would be pushed about
    // by the dropped ones): the Drobbles are what the same shot without them does not show.
    const TPicture picture = Shoot("--event 1,1,7 --map TestMap.XML", "--updates 240");
    const TPicture bare = Shoot("--event 1,1,7 --map TestMap.XML --drobbles 0", "--updates 240");
    ASSERT_NE(nullptr, picture.pixels);
    ASSERT_NE(nullptr, bare.pixels);
    const int nPixels = picture.nWidth * picture.nHeight;
    EXPECT_GT(picture.Count(Stone), nPixels / 20) << "the walls and floors are painted";
    const auto drobbleRed = [&](int x, int y) { return Red(picture.At(x, y)) && !Red(bare.At(x, y)); };
    // Around the middle row of those pixels: a drop the Drobble shed may lie further off.
    std::vector<int> rows;
    for (int y = 0; y < picture.nHeight; ++y)
        for (int x = 0; x < picture.nWidth; ++x)
            if (drobbleRed(x, y))
                rows.push_back(y);
    ASSERT_FALSE(rows.empty()) << "the red Drobble is drawn";
    const int nMiddleRow = rows[rows.size() / 2];
    const TBox drobble =
        BoxWhere(picture, [&](int x, int y)
                 { return std::abs(y - nMiddleRow) <= picture.nHeight / 40 && drobbleRed(x, y); });
    ASSERT_GT(drobble.nRight - drobble.nLeft, 2) << "the red Drobble is drawn";
    ASSERT_LT(drobble.nBottom - drobble.nTop, picture.nHeight / 20) << "one small Drobble";
    const int nX = (drobble.nLeft + drobble.nRight) / 2;
    int nGap = -1;
    for (int y = drobble.nBottom + 1; y < picture.nHeight && nGap < 0; ++y)
    {
        if (Stone(picture.At(nX, y)))
            nGap = y - drobble.nBottom - 1;
    }
    EXPECT_GE(nGap, 0) << "stone below the Drobble";
    EXPECT_LE(nGap, 4) << "the Drobble rests on the painted surface, not above or inside it";
    for (int y = std::max(0, drobble.nTop - 20); y < drobble.nTop; ++y)
        EXPECT_FALSE(Stone(picture.At(nX, y))) << "open air above the Drobble, row " << y;
}

// The orange-brown grid of the cave map's front picture.
bool CaveGrid(const unsigned char* p)
{
    return p[0] > 140 && p[1] > 100 && p[1] < p[0] && p[2] < p[1];
}

TEST(LevelShot, TheCaveMapDrawsItsJellyOverTheDepthGrid)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (xvfb-run -a)";
    const TPicture picture = Shoot("--map Cavern.XML");
    ASSERT_NE(nullptr, picture.pixels);
    const int nPixels = picture.nWidth * picture.nHeight;
    EXPECT_GT(picture.Count(CaveGrid), 1000) << "the cave's front picture";
    EXPECT_GT(picture.Count(Red), 10) << "the red Drobble's jelly, drawn from the height map";
    EXPECT_LT(picture.Count(Red), nPixels / 100);
}

TEST(LevelShot, TheFinalImagePassChangesThePictureVisiblyAndWithinBounds)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (xvfb-run -a)";
    const TPicture plain = Shoot("");
    const TPicture post = Shoot("--post 1");
    ASSERT_NE(nullptr, plain.pixels);
    ASSERT_NE(nullptr, post.pixels);
    ASSERT_EQ(plain.nWidth, post.nWidth);
    ASSERT_EQ(plain.nHeight, post.nHeight);
    const auto brightness = [](const TPicture& picture, int x, int y)
    {
        const unsigned char* p =
            picture.pixels.get() + (static_cast<std::size_t>(y) * picture.nWidth + x) * 4;
        return p[0] + p[1] + p[2];
    };
    long long nDifference = 0;
    int nChanged = 0;
    for (int y = 0; y < plain.nHeight; ++y)
    {
        for (int x = 0; x < plain.nWidth; ++x)
        {
            const int d = std::abs(brightness(post, x, y) - brightness(plain, x, y));
            nDifference += d;
            nChanged += d > 6 ? 1 : 0;
        }
    }
    const int nPixels = plain.nWidth * plain.nHeight;
    const double mean = static_cast<double>(nDifference) / nPixels;
    EXPECT_GT(nChanged, nPixels / 20) << "the pass is visible";
    EXPECT_LT(mean, 3 * 40.0) << "and keeps the picture recognisable";
    // The corners of the picture come out darker than they went in, the middle much less so.
    const int nCorner = brightness(post, 2, plain.nHeight / 2 - plain.nHeight * 2 / 5) -
                        brightness(plain, 2, plain.nHeight / 2 - plain.nHeight * 2 / 5);
    EXPECT_LE(nCorner, 0);
    EXPECT_GT(post.Count(BackgroundTint), nPixels / 3) << "the background still shows";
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

// The level-load benchmark loads the level again and again into one session: each load replaces the
// scene, so the bodies are those of the latest load only.
TEST(LevelShot, ASessionLoadsItsLevelAgainOnRequest)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (xvfb-run -a)";
    testkit::TempDir cache;
    const std::string previousFolder = std::filesystem::current_path().string();
    std::filesystem::current_path(RE_BUILD_DIR);
    setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1);
    {
        TLevelShotOptions options;
        options.bLoadLevel = false;
        CLevelShotSession session(options);
        ASSERT_TRUE(session.HasEvent());
        EXPECT_FALSE(session.IsReady()) << "no level before LoadLevel";
        ASSERT_TRUE(session.LoadLevel());
        EXPECT_TRUE(session.IsReady());
        EXPECT_EQ(options.nDrobbles, session.BodyCount());
        ASSERT_TRUE(session.LoadLevel());
        EXPECT_EQ(options.nDrobbles, session.BodyCount()) << "the first scene's bodies went with it";
        session.DrawFrame();
        session.PresentAndWait();
    }
    unsetenv("XDG_CACHE_HOME");
    std::filesystem::current_path(previousFolder);
}
