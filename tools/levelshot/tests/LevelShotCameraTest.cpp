// re-levelshot's camera: the options of its script and pictures, and a scripted run of the sample
// event that follows a thrown Drobble, shoots one in slow motion and writes a picture per listed update.
#include "testkit/RunProgram.h"
#include "testkit/TempDir.h"
#include "tools/levelshot/LevelShot.h"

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
    EXPECT_EQ(9, nPicks) << "three Drobbles in each of three pictures";
}

} // namespace
