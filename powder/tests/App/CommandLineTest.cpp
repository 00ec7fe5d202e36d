/*
 * Feeds command lines to the switch reader, the argument joiner and the filter for double-dash
 * switches, and checks the program globals and strings that result. In the last test they run in
 * the order a program start needs: the filter takes its switches out of the argument array, and
 * the joiner makes one line of the rest. The reader then works on such a line and stores what it
 * finds in globals. As those keep their values between calls, the fixture resets them before and
 * after each test.
 */
#include "powder/App/CommandLine.h"
#include "powder/App/GameTheme.h"
#include "powder/App/ProgramGlobals.h"

#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "powder/App/GameManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// One line and the globals expected after reading it. World, stage and event count from 0 here,
// but from 1 on the line.
struct TLineCase
{
    const char* line;
    int direct;
    int world;
    int stage;
    int event;
    int language;
};

class CommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetProgramSwitches(); }
    void TearDown() override { ResetProgramSwitches(); }
};

TEST_F(CommandLineTest, DirectStartAndLanguageAsTheLineSaysThem)
{
    // "/w1s2e3" gives 0, 1, 2, each digit less one. The world is a hexadecimal digit in either
    // case: A is 10 and gives 9, f is 15 and gives 14, and G is refused. A stage of 0, a leading
    // space, a capital W or a missing event refuses the whole start, leaving zeros. Two language
    // switches give 3 in either order, so their order on the line does not decide.
    const TLineCase cases[] = {
        {"/w1s2e3 /fr", 1, 0, 1, 2, 1},
        {"/w1s0e3", 0, 0, 0, 0, kNoLanguage},
        {" /w1s2e3", 0, 0, 0, 0, kNoLanguage},
        {"/de /en", 0, 0, 0, 0, 3},
        {"/en /de", 0, 0, 0, 0, 3},
        {"/wAs1e1", 1, 9, 0, 0, kNoLanguage},
        {"/wfs9e9 /jp", 1, 14, 8, 8, 5},
        {"/wGs1e1", 0, 0, 0, 0, kNoLanguage},
        {"/W1s1e1", 0, 0, 0, 0, kNoLanguage},
        {"/w1s1", 0, 0, 0, 0, kNoLanguage},
        {"", 0, 0, 0, 0, kNoLanguage},
    };
    for (const TLineCase& c : cases)
    {
        ResetProgramSwitches();
        ReadCommandLineSwitches(c.line);
        EXPECT_EQ(c.direct, gDirectStart) << c.line;
        EXPECT_EQ(c.world, gStartWorld) << c.line;
        EXPECT_EQ(c.stage, gStartStage) << c.line;
        EXPECT_EQ(c.event, gStartEvent) << c.line;
        EXPECT_EQ(c.language, gLanguage) << c.line;
    }
}

TEST_F(CommandLineTest, PacingAndFloatingPointSwitchesAreFoundAnywhere)
{
    ReadCommandLineSwitches("/en /no_30fps_drops");
    EXPECT_EQ(0, gAllow30FpsDrops);
    EXPECT_FALSE(gNoFloatingPointSetup.load());
    // The switch is found in the middle of a word, with other letters on both sides.
    ReadCommandLineSwitches("x/noFPy");
    EXPECT_TRUE(gNoFloatingPointSetup.load());
    ReadCommandLineSwitches(nullptr);
    // Neither the second line nor the null one names the pacing switch, and its value stays 0:
    // reading a line sets switches but does not restore them.
    EXPECT_EQ(0, gAllow30FpsDrops);
}

TEST_F(CommandLineTest, JoinedArgumentsAreCutTo255BytesAndAlwaysTerminated)
{
    const std::string longArgument(300, 'x');
    const char* argv[] = {"rozar-ezadeviz", "/w1s1e1", longArgument.c_str()};
    char buffer[kCommandLineBufferSize];
    // Filled with a visible character so that a terminator found later must have been written by
    // the call.
    std::memset(buffer, '#', sizeof(buffer));
    const char* line = JoinCommandLine(3, argv, buffer);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(255u, std::strlen(line));
    // The program's name is left out. "/w1s1e1" and its space take 8 bytes, which leaves 247 of
    // the 300 x characters within the limit of 255.
    EXPECT_EQ(std::string("/w1s1e1 ") + std::string(247, 'x'), std::string(line));
    ReadCommandLineSwitches(line);
    EXPECT_EQ(1, gDirectStart);

    const char* none[] = {"rozar-ezadeviz"};
    EXPECT_EQ(nullptr, JoinCommandLine(1, none, buffer));
    // With no arguments the result is null, yet the buffer is emptied as well, so a caller reading
    // it finds no leftovers.
    EXPECT_EQ('\0', buffer[0]);
}

TEST_F(CommandLineTest, AHexadecimalWorldBeyondTheThemesWrapsInsteadOfCrashing)
{
    ReadCommandLineSwitches("/wAs1e1");
    CGameManager manager;
    for (int i = 0; i < 3; ++i)
        manager.m_Themes.Add(new CGameTheme("W01_Empty"));
    manager.SelectTheme(gStartWorld);
    EXPECT_EQ(0, manager.m_nCurrentTheme); // 9 mod 3
    EXPECT_NE(nullptr, manager.GetCurrentTheme());
    // A negative index wraps from the end: -1 of three themes is 2.
    manager.SelectTheme(-1);
    EXPECT_EQ(2, manager.m_nCurrentTheme);
    manager.SelectStage(gStartStage);
    // The themes have no stages, so selecting one gives null for the stage and for the level data
    // instead of an index out of range.
    EXPECT_EQ(nullptr, manager.GetCurrentStage());
    EXPECT_EQ(nullptr, manager.GetCurrentLevelData());
}

TEST_F(CommandLineTest, GnuSwitchesStandAnywhereAndLeaveTheGamesLineAsTyped)
{
    struct TCase
    {
        std::vector<std::string> arguments;
        std::string line;
        bool help;
        bool version;
        bool edit;
        std::string unknown;
    };
    // Only arguments with two dashes are taken out, so "-edit" stays in the game's line.
    // "--edit=yes" is not read as "--edit" but reported as unknown. Of several unknown ones the
    // first is kept: "--edti" and not "--also".
    const TCase cases[] = {
        {{"--edit", "/w1s1e1", "/fr"}, "/w1s1e1 /fr", false, false, true, ""},
        {{"/w1s1e1", "--edit"}, "/w1s1e1", false, false, true, ""},
        {{"/en", "--version", "--help"}, "/en", true, true, false, ""},
        {{"--edti", "/en", "--also"}, "/en", false, false, false, "--edti"},
        {{"-edit", "--edit=yes"}, "-edit", false, false, false, "--edit=yes"},
        {{}, "", false, false, false, ""},
    };
    for (const TCase& c : cases)
    {
        // The argument array needs writable text, so each case works on its own copy. The copy is
        // not resized afterwards, which keeps the pointers into it valid.
        std::vector<std::string> storage = c.arguments;
        std::vector<char*> argv{const_cast<char*>("rozar-ezadeviz")};
        for (std::string& argument : storage)
            argv.push_back(argument.data());
        TGnuSwitches switches;
        // The returned count covers the arguments left in the array, the program's name included,
        // and is what the joiner must be given.
        const int argc = TakeGnuSwitches(static_cast<int>(argv.size()), argv.data(), switches);
        char buffer[kCommandLineBufferSize];
        const char* line = JoinCommandLine(argc, argv.data(), buffer);
        const std::string label = c.line + " " + c.unknown;
        // A null line counts as empty here, as happens when no argument is left.
        EXPECT_EQ(c.line, line ? std::string(line) : std::string()) << label;
        EXPECT_EQ(c.help, switches.bHelp) << label;
        EXPECT_EQ(c.version, switches.bVersion) << label;
        EXPECT_EQ(c.edit, switches.bEdit) << label;
        EXPECT_EQ(c.unknown, switches.strUnknown) << label;
    }
}

} // namespace
