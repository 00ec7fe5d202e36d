// re-levelshot's camera: the options of its script and pictures, a scripted run of the sample event that
// follows a thrown Drobble, shoots one in slow motion and writes a picture per listed update, and the
// cave's front cut to its render mask on OpenGL.
#include "powder/Effects/ScreenRay.h"
#include "powder/Render/CutOutMesh.h"
#include "powder/Scene/GameScene.h"
#include "testkit/RunProgram.h"
#include "testkit/TempDir.h"
#include "tools/levelshot/LevelShot.h"
#include "tools/levelshot/LevelShotPicture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{

TEST(LevelShotCameraOptions, ReadsFramesScriptAndPicksAndRefusesBadOnes)
{
    TLevelShotOptions options;
    std::string error;
    const char* good[] = {"re-levelshot",     "--frames", "60,200,420", "--script",
                          "follow@30,action", "--pick",   "0"};
    ASSERT_TRUE(ParseLevelShotOptions(7, good, options, error)) << error;
    EXPECT_EQ((std::vector<int>{60, 200, 420}), options.frameUpdates);
    ASSERT_EQ(2u, options.cameraScript.size());
    EXPECT_EQ(TCameraCue::kFollow, options.cameraScript[0].eKind);
    EXPECT_EQ(30, options.cameraScript[0].nUpdate);
    EXPECT_EQ(TCameraCue::kAction, options.cameraScript[1].eKind);
    EXPECT_EQ(360, options.cameraScript[1].nUpdate) << "the action's own update when none is given";
    EXPECT_FALSE(options.bPick);
    const char* bad[][3] = {{"re-levelshot", "--frames", "60,60"},
                            {"re-levelshot", "--frames", "200,60"},
                            {"re-levelshot", "--frames", "0"},
                            {"re-levelshot", "--frames", ""},
                            {"re-levelshot", "--frames", "1,x"},
                            {"re-levelshot", "--script", "zoom"},
                            {"re-levelshot", "--script", "follow@-1"},
                            {"re-levelshot", "--script", "action@"},
                            {"re-levelshot", "--pick", "2"}};
    for (const auto& args : bad)
    {
        TLevelShotOptions refused;
        EXPECT_FALSE(ParseLevelShotOptions(3, args, refused, error)) << args[1] << " " << args[2];
    }
}

// The mode of each "mode N" line, in order.
std::vector<int> ModesPrinted(const std::string& out)
{
    std::vector<int> modes;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::size_t at = line.find(") mode ");
        if (at != std::string::npos)
            modes.push_back(std::atoi(line.c_str() + at + 7));
    }
    return modes;
}

TEST(LevelShotCamera, AScriptedRunPrintsTheModesAndWritesAPicturePerListedUpdateWithItsPicksOnTheDrobbles)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (xvfb-run -a)";
    testkit::TempDir dir;
    const std::string out = (dir.Path() / "cam").string();
    const testkit::ProgramRun run = testkit::RunProgram(
        {"/bin/sh", "-c",
         std::string("cd '") + RE_BUILD_DIR + "' && '" + RE_LEVELSHOT_EXE +
             "' --event 1,1,1 --updates 440 --script follow,action --frames 60,200,420 --out '" + out + "'"});
    ASSERT_EQ(0, run.exitCode) << run.out << run.err;
    for (int n : {60, 200, 420})
        EXPECT_TRUE(std::filesystem::exists(out + "-" + std::to_string(n) + ".png")) << n;
    const std::vector<int> modes = ModesPrinted(run.out);
    ASSERT_GE(modes.size(), 3u) << run.out;
    EXPECT_EQ(0, modes.front()) << "the overview first";
    EXPECT_EQ(2, modes[1]) << "then following the thrown Drobble";
    EXPECT_EQ(3, modes.back()) << "and the action shot last";
    // Every pick lands on the Drobble whose pixel it was.
    std::istringstream lines(run.out);
    std::string line;
    int nPicks = 0;
    while (std::getline(lines, line))
    {
        float px = 0.0f, py = 0.0f, x = 0.0f, y = 0.0f, dx = 0.0f, dy = 0.0f;
        if (std::sscanf(line.c_str(),
                        "re-levelshot: pick pixel (%f, %f) -> level (%f, %f), Drobble at (%f, %f)", &px, &py,
                        &x, &y, &dx, &dy) != 6)
            continue;
        ++nPicks;
        EXPECT_NEAR(dx, x, 0.05f) << line;
        EXPECT_NEAR(dy, y, 0.05f) << line;
    }
    // The round brings bodies of its own beside the three dropped Drobbles, and each is picked too.
    EXPECT_GE(nPicks, 9) << "at least the three dropped Drobbles in each of three pictures";
}

} // namespace

namespace
{

// The sum of the colour differences of two pictures in a square around a pixel.
long WindowDifference(const TSurfacePicture& a, const TSurfacePicture& b, const D3DXVECTOR2& vCentre,
                      int nHalf)
{
    long nSum = 0;
    for (int y = static_cast<int>(vCentre.y) - nHalf; y <= static_cast<int>(vCentre.y) + nHalf; ++y)
    {
        for (int x = static_cast<int>(vCentre.x) - nHalf; x <= static_cast<int>(vCentre.x) + nHalf; ++x)
        {
            if (x < 0 || y < 0 || x >= static_cast<int>(a.nWidth) || y >= static_cast<int>(a.nHeight))
                continue;
            const std::size_t at = (static_cast<std::size_t>(y) * a.nWidth + static_cast<std::size_t>(x)) * 4;
            for (int c = 0; c < 3; ++c)
                nSum += std::abs(static_cast<int>(a.rgba[at + c]) - static_cast<int>(b.rgba[at + c]));
        }
    }
    return nSum;
}

// The cave's front is cut to its render mask: where the plain front draws its picture the mesh draws the
// same, and in a window of the mask the background shows as if there were no front at all. Three frames
// of one still camera: the mesh, the plain main layer, and the background alone.
TEST(LevelShotCamera, TheCaveFrontShowsItsPictureOnTheBodyAndTheBackgroundInItsWindows)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (xvfb-run -a)";
    testkit::TempDir cache;
    // The folder and the user's folders are put back however the test ends (a skip included).
    struct TRestoreFolders
    {
        std::filesystem::path previousFolder = std::filesystem::current_path();
        ~TRestoreFolders()
        {
            unsetenv("XDG_CACHE_HOME");
            unsetenv("XDG_DATA_HOME");
            std::filesystem::current_path(previousFolder);
        }
    } restore;
    std::filesystem::current_path(RE_BUILD_DIR);
    setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", (cache.Path() / "data").c_str(), 1);
    {
        TLevelShotOptions options;
        options.mapName = "Cavern.XML";
        options.nDrobbles = 0;
        CLevelShotSession session(options);
        ASSERT_TRUE(session.IsReady());
        CGameScene& scene = *session.Scene();
        ASSERT_NE(nullptr, scene.m_pCutOutMesh) << "the cave has a render mask";
        ASSERT_GT(scene.m_pCutOutMesh->GetTriangleCount(), 100u);
        session.RunUpdates(5);
        auto shoot = [&]
        {
            session.DrawFrame();
            TSurfacePicture picture;
            EXPECT_TRUE(ReadBackBuffer(session.Device(), picture));
            return picture;
        };
        const TSurfacePicture withMesh = shoot();
        // The pixels below are chosen on the front's grid as the game's own window size shows it; a
        // display too small for that size (xvfb-run's default screen, say) gives a smaller mode, where
        // the grid's thin lines fall elsewhere.
        if (withMesh.nWidth < 1280 || withMesh.nHeight < 720)
            GTEST_SKIP() << "needs a 1280x720 window; the display gave " << withMesh.nWidth << "x"
                         << withMesh.nHeight << " (xvfb-run -a -s \"-screen 0 1280x800x24\")";
        delete scene.m_pCutOutMesh;
        scene.m_pCutOutMesh = nullptr;
        const TSurfacePicture plainFront = shoot();
        // The background drawn where the front would be: no front picture anywhere.
        scene.m_pFrontLayer = scene.m_Layers[0];
        const TSurfacePicture noFront = shoot();
        scene.m_pFrontLayer = nullptr;

        // Picture pixels on the front's grid lines (every 96 pixels): one in the middle window of the
        // mask, one on the body below it, as screen pixels through the camera.
        auto screenOf = [&](float x, float y)
        {
            D3DXVECTOR2 vPixel;
            const D3DXVECTOR3 vLevel((x - 1.0f) * scene.m_fLevelScale, (1081.0f - y) * scene.m_fLevelScale,
                                     -5.0f);
            EXPECT_TRUE(ProjectToScreen(scene.m_matViewProj, vLevel, static_cast<float>(withMesh.nWidth),
                                        static_cast<float>(withMesh.nHeight), vPixel));
            return vPixel;
        };
        const D3DXVECTOR2 vWindow = screenOf(961.0f, 385.0f);
        const D3DXVECTOR2 vBody = screenOf(961.0f, 673.0f);
        const int nHalf = 4;
        EXPECT_GT(WindowDifference(plainFront, noFront, vWindow, nHalf), 300)
            << "the plain front draws its grid here";
        EXPECT_LT(WindowDifference(withMesh, noFront, vWindow, nHalf), 100)
            << "the mesh leaves the window open";
        // The body shows the front's grid as the plain front does (the mesh maps a picture pixel's
        // corner where the plain front maps its centre, so the lines may fall half a texel apart).
        EXPECT_GT(WindowDifference(withMesh, noFront, vBody, nHalf), 300)
            << "the body shows the front's grid";
        EXPECT_GT(WindowDifference(plainFront, noFront, vBody, nHalf), 300);
    }
}

} // namespace
