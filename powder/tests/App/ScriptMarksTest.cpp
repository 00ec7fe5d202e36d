/*
 * Each test starts the game as a child process, feeds it a text script through an environment
 * variable and judges the run by its exit code and error text. The fixture prepares a fresh folder
 * holding a link to the built data, the script and the user folders, then makes it the working
 * directory. The only link between test and game is that folder plus the environment, so both must
 * be complete before the program starts.
 */
#include "testkit/RunProgram.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// The marks the game posts for input scripts, and a script's limit, seen from the game's program on
// the null device over the sample content.

namespace
{

const std::string kProgram = RE_GAME_PROGRAM;

class ScriptMarks : public ::testing::Test
{
protected:
    // Call this once per test: the symlink call throws when "Data" already exists in the folder.
    // The stream is a temporary, so the script is flushed and closed before the game opens it.
    testkit::ProgramRun Play(const std::string& script, const std::string& start)
    {
        std::filesystem::create_directory_symlink(RE_BUILT_DATA_DIR, m_Folder.Path() / "Data");
        std::ofstream(m_Folder.Path() / "script.txt") << script;
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        setenv("RE_AUDIO_OUTPUT", "null", 1);
        setenv("RE_D3D9_BACKEND", "null", 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("REZ_DEVELOPER_KEYS", "1", 1);
        setenv("XDG_DATA_HOME", (m_Folder.Path() / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_Folder.Path() / "cache").c_str(), 1);
        setenv("RE_INPUT_SCRIPT", (m_Folder.Path() / "script.txt").c_str(), 1);
        const testkit::ProgramRun run = testkit::RunProgram({kProgram, start});
        for (const char* name :
             {"ASAN_OPTIONS", "SDL_VIDEODRIVER", "RE_INPUT_SCRIPT", "RE_D3D9_BACKEND", "REZ_DEVELOPER_KEYS"})
            unsetenv(name);
        return run;
    }

private:
    testkit::TempDir m_Folder;
    // Initialised from m_Folder, so it has to be declared after it. It is also destroyed first,
    // before the folder it stands in goes.
    testkit::ScopedWorkingDir m_WorkingDir{m_Folder.Path()};
};

TEST_F(ScriptMarks, TheProfileLoadsAndAnEventEndedInPlayPostsItsEnd)
{
    const testkit::ProgramRun run = Play("limit 20000\n"
                                         "until profile-load\n"
                                         "until round-start\n"
                                         "wait 30\n"
                                         "signal end-event\n"
                                         "until event-end within 1200\n"
                                         "quit\n",
                                         "/w1s1e1");
    EXPECT_EQ(0, run.exitCode) << run.err;
}

TEST_F(ScriptMarks, AScriptPastItsLimitEndsTheGameWithTheScriptsExitCode)
{
    const testkit::ProgramRun run = Play("limit 60\nuntil never-posted within 100000\nquit\n", "/w1s1e1");
    EXPECT_EQ(3, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("script.txt:1: the script did not finish within 60 updates"))
        << run.err;
}

} // namespace
