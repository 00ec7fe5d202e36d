/*
 * Runs the built program as a child process and judges it from outside, by its exit code, its two
 * output streams and the debug.txt it writes. The first test needs only the command line. The
 * others use a fixture that gives each test a temporary working folder and sets the environment
 * the child inherits. Runs that reach the main loop are ended by an interrupt, sent once the log
 * says that loading is done.
 */
#include "testkit/RunProgram.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// The game's program as the player starts it.

namespace
{

const std::string kProgram = RE_GAME_PROGRAM;

// Empty lines are passed over, so "a\nb\n\n" gives "b"; a text without any filled line gives an
// empty string.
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
    EXPECT_NE(std::string::npos, help.out.find("--edit"));
    // Another switch stands in front to show that --version is still found and that nothing else
    // is printed: the whole output is compared.
    const testkit::ProgramRun version = testkit::RunProgram({kProgram, "/en", "--version"});
    EXPECT_EQ(0, version.exitCode);
    EXPECT_EQ("rozar-ezadeviz " RE_GAME_VERSION "\n", version.out);
    // A mistyped option ends the program with 2 and is named on the error stream, whereas help and
    // version go to standard output.
    const testkit::ProgramRun unknown = testkit::RunProgram({kProgram, "--edti"});
    EXPECT_EQ(2, unknown.exitCode);
    EXPECT_NE(std::string::npos, unknown.err.find("unknown option '--edti'")) << unknown.err;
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
        // Sends the profile and the cache into the temporary folder, so a run neither reads nor
        // changes those of the user running the tests.
        setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder.Path() / "cache").c_str(), 1);
    }
    void TearDown() override { unsetenv("ASAN_OPTIONS"); }
    // The interrupt comes once loading is done (a busy machine may take longer than any fixed wait),
    // and after a minute regardless.
    static testkit::ProgramRun RunUntilLoadedThenInterrupt(const std::vector<std::string>& switches = {})
    {
        // The shell takes the program as $0 and the switches as "$@", starts it in the background
        // and looks at the log every 0.1 s, at most 600 times. The final wait makes the game's
        // exit code the shell's own. A shell without job control starts background commands with
        // interrupts ignored, so the game ends here only because it installs its own handler.
        const std::string script = "\"$0\" \"$@\" & pid=$!; n=0; "
                                   "until grep -q 'Done loading!' debug.txt 2>/dev/null || [ $n -ge 600 ]; "
                                   "do sleep 0.1; n=$((n+1)); done; "
                                   "sleep 0.5; kill -INT $pid; wait $pid";
        std::vector<std::string> command{"/bin/sh", "-c", script, kProgram};
        command.insert(command.end(), switches.begin(), switches.end());
        return testkit::RunProgram(command);
    }
    // The order of these two members matters: the folder must exist before the working directory
    // moves into it, and the directory is left before the folder is deleted.
    testkit::TempDir folder;
    testkit::ScopedWorkingDir workingDir{folder.Path()};
};

TEST_F(ProgramRunTest, AnInterruptEndsTheGameAsClosingItsWindowDoes)
{
    setenv("RE_D3D9_BACKEND", "null", 1);
    // The folder holds no content: the boxes that say so go to the log, not to a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const testkit::ProgramRun run = RunUntilLoadedThenInterrupt();
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(0, run.exitCode) << run.err;
    const std::string log = testkit::ReadWholeFile(folder.Path() / "debug.txt");
    EXPECT_NE(std::string::npos, log.find("Done loading!"));
    EXPECT_NE(std::string::npos, LastLine(log).find("DrobblesExit called"));
}

TEST_F(ProgramRunTest, OnlyTheEditSwitchReadsTheEditorsFilesFirst)
{
    setenv("RE_D3D9_BACKEND", "null", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The path follows from XDG_DATA_HOME, which SetUp points at the folder's "data".
    const std::string said = "the editors' files in " + (folder.Path() / "data").string() +
                             "/RozarEzadeviz/Editor/Data/ are read first";
    // Both runs share one data folder, so only the switch can account for the difference in the
    // log.
    for (const bool edit : {true, false})
    {
        // The run waits for this run's log.
        std::filesystem::remove(folder.Path() / "debug.txt");
        const testkit::ProgramRun run = RunUntilLoadedThenInterrupt(edit ? std::vector<std::string>{"--edit"}
                                                                         : std::vector<std::string>{});
        EXPECT_EQ(0, run.exitCode) << run.err;
        const std::string log = testkit::ReadWholeFile(folder.Path() / "debug.txt");
        EXPECT_NE(std::string::npos, log.find("Done loading!"));
        // Checks both directions at once: the sentence must be there with the switch and absent
        // without it.
        EXPECT_EQ(edit, log.find(said) != std::string::npos) << log;
    }
    unsetenv("SDL_VIDEODRIVER");
}

TEST_F(ProgramRunTest, TheSampleContentBootsWithItsCatalogueInTheLog)
{
    setenv("RE_D3D9_BACKEND", "null", 1);
    // The link lets the game find Data in its working directory while its log still lands in the
    // temporary folder.
    std::filesystem::create_directory_symlink(RE_BUILT_DATA_DIR, folder.Path() / "Data");
    const testkit::ProgramRun run = RunUntilLoadedThenInterrupt();
    EXPECT_EQ(0, run.exitCode) << run.err;
    const std::string log = testkit::ReadWholeFile(folder.Path() / "debug.txt");
    EXPECT_NE(std::string::npos, log.find("catalogue: 3 themes")) << log;
    EXPECT_NE(std::string::npos, log.find("theme 1 W01_Sample stage 1 S01_Basics"));
    EXPECT_LT(log.find("stage 1 S01_Basics"), log.find("stage 4 S04_"));
    EXPECT_NE(std::string::npos, log.find("Done loading!"));
    // The tutorial images are probed until the first number that is missing; every other asset the
    // loader names is there.
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find("TutorialImages/") == std::string::npos)
        {
            EXPECT_EQ(std::string::npos, line.find("not found")) << line;
        }
    }
}

TEST_F(ProgramRunTest, AnEngineThatCannotStartSaysSoAndFails)
{
    setenv("RE_D3D9_BACKEND", "gl", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Started directly, without the interrupt script, because a failed start has to end the
    // program by itself.
    const testkit::ProgramRun run = testkit::RunProgram({kProgram});
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(2, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("OpenGL 3.3"));
}

} // namespace
