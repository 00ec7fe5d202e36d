#include "testkit/RunProgram.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

// The game's program as the player starts it.

namespace
{

const std::string kProgram = RE_GAME_PROGRAM;

std::string LastLine(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    std::string last;
    while (std::getline(lines, line))
    {
        if (!line.empty())
            last = line;
    }
    return last;
}

TEST(Program, HelpAndVersionPrintAndExitAtOnce)
{
    const testkit::ProgramRun help = testkit::RunProgram({kProgram, "--help"});
    EXPECT_EQ(0, help.exitCode);
    EXPECT_NE(std::string::npos, help.out.find("/no_30fps_drops"));
    const testkit::ProgramRun version = testkit::RunProgram({kProgram, "/en", "--version"});
    EXPECT_EQ(0, version.exitCode);
    EXPECT_NE(std::string::npos, version.out.find("Rozar Ezadeviz"));
}

class ProgramRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The display libraries keep allocations for the process's life; the game's own teardown is
        // leak-checked in process by the boot tests.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        setenv("RE_AUDIO_OUTPUT", "null", 1);
        setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder.Path() / "cache").c_str(), 1);
    }
    void TearDown() override { unsetenv("ASAN_OPTIONS"); }
    testkit::TempDir folder;
    testkit::ScopedWorkingDir workingDir{folder.Path()};
};

TEST_F(ProgramRunTest, AnInterruptEndsTheGameAsClosingItsWindowDoes)
{
    setenv("RE_D3D9_BACKEND", "null", 1);
    // The interrupt comes once loading is done (a busy machine may take longer than any fixed wait),
    // and after a minute regardless.
    const std::string script = "\"$0\" & pid=$!; n=0; "
                               "until grep -q 'Done loading!' debug.txt 2>/dev/null || [ $n -ge 600 ]; "
                               "do sleep 0.1; n=$((n+1)); done; "
                               "sleep 0.5; kill -INT $pid; wait $pid";
    const testkit::ProgramRun run = testkit::RunProgram({"/bin/sh", "-c", script, kProgram});
    EXPECT_EQ(0, run.exitCode) << run.err;
    const std::string log = testkit::ReadWholeFile(folder.Path() / "debug.txt");
    EXPECT_NE(std::string::npos, log.find("Done loading!"));
    EXPECT_NE(std::string::npos, LastLine(log).find("DrobblesExit called"));
}

TEST_F(ProgramRunTest, AnEngineThatCannotStartSaysSoAndFails)
{
    setenv("RE_D3D9_BACKEND", "gl", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const testkit::ProgramRun run = testkit::RunProgram({kProgram});
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(2, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("OpenGL 3.3"));
}

} // namespace
