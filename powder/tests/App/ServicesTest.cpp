/*
 * Checks small services of the game manager and the choice of the save folder, each with just the
 * state it needs. The save folder follows from environment variables, which a scoped helper sets
 * and puts back. The name tests hang one event record under a hand-made theme and stage and change
 * its numbers between calls. The others point the manager at a temporary folder and look at the
 * files it reads or writes there.
 */
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/SaveFolder.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace
{

// Sets or, for a null value, removes an environment variable and restores the former state when it
// goes out of scope. Nested objects unwind in reverse order, so an inner one gives back what the
// outer one had set.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name)
    {
        // The old value is copied before the variable is changed, since the text getenv returns
        // may not survive a setenv.
        if (const char* old = std::getenv(name))
            m_Saved = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_Saved)
            setenv(m_Name.c_str(), m_Saved->c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }
    // A copy would restore the variable a second time, at the end of its own life.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_Name;
    // Empty when the variable was not set at all, which differs from being set to "": the first is
    // unset again, the second is set back to an empty text.
    std::optional<std::string> m_Saved;
};

TEST(SaveFolder, IsTheGamesFolderInTheUsersDataFolder)
{
    testkit::TempDir home;
    testkit::TempDir data;
    ScopedEnv homeEnv("HOME", home.Path().c_str());
    const std::string fallback = (home.Path() / ".local/share/RozarEzadeviz/").string();
    struct TCase
    {
        const char* xdg;
        std::string expected;
    };
    // Only an absolute XDG_DATA_HOME counts. Unset, empty and relative values all fall back to
    // .local/share under HOME.
    const TCase cases[] = {
        {data.Path().c_str(), (data.Path() / "RozarEzadeviz/").string()},
        {nullptr, fallback},
        {"", fallback},
        {"relative/data", fallback},
    };
    for (const TCase& c : cases)
    {
        ScopedEnv dataEnv("XDG_DATA_HOME", c.xdg);
        String folder;
        GetSaveFolder(folder);
        EXPECT_EQ(c.expected, std::string(folder.c_str())) << (c.xdg ? c.xdg : "(unset)");
        // Asking for the folder also creates it: the temporary folders start without one.
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
    }
}

class NamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* theme = new CGameTheme("W01_Test");
        // No content: the stage has no events until the test's own.
        auto* stage = new CGameStage(theme, "S01_Test", "NoContent/");
        // The list receives the address of a fixture member, not of an object made with new.
        stage->m_Events.Add(&level);
        theme->m_Stages.Add(stage);
        manager.m_Themes.Add(theme);
    }
    // The manager is declared after the level and so is destroyed first. The list is emptied
    // before that, so the manager no longer holds a pointer to a record it must not delete.
    void TearDown() override
    {
        // The event record is the test's own.
        manager.m_Themes[0]->m_Stages[0]->m_Events.RemoveAll();
    }
    CGameLevelData level;
    CGameManager manager;
};

TEST_F(NamesTest, EventTypeNamesWithTheTrainingKind)
{
    String name = "unchanged";
    level.m_nTargetType = 10;
    level.m_nTrainingType = 5;
    manager.GetEventTypeName(name);
    EXPECT_STREQ("Air Strike Training", name.c_str());
    level.m_nTrainingType = 14;
    EXPECT_STREQ("General", manager.GetTrainingName().c_str());
    // The training kind is still 14 here but plays no part: it shapes the name for type 10, while
    // type 40 has a name of its own.
    level.m_nTargetType = 40;
    manager.GetEventTypeName(name);
    EXPECT_STREQ("Diz Eduvor Oruzivoz", name.c_str());
    level.m_nTargetType = 70;
    manager.GetEventTypeName(name);
    EXPECT_STREQ("Diz Eduvor Oruzivoz", name.c_str()) << "an unknown type leaves the name";
}

TEST_F(NamesTest, DifficultyNamesWithTheirColours)
{
    String name;
    int colour = -1;
    level.m_nDifficulty = 2;
    manager.GetDifficultyName(name, colour);
    EXPECT_STREQ("Hard", name.c_str());
    EXPECT_EQ(1, colour);
    level.m_nDifficulty = 5;
    manager.GetDifficultyName(name, colour);
    EXPECT_STREQ("Hard", name.c_str());
    EXPECT_EQ(1, colour);
}

TEST(LinePhase, StepsByThreeAndWrapsPastMinusTwelve)
{
    CGameManager manager;
    std::vector<float> phases;
    for (int i = 0; i < 6; ++i)
        phases.push_back(manager.StepLinePhase());
    // Each call steps first and then returns the result. After -12 the next step would be -15,
    // which is past the end, so the phase returns to 0.
    EXPECT_EQ((std::vector<float>{-3.0f, -6.0f, -9.0f, -12.0f, 0.0f, -3.0f}), phases);
}

TEST(EventName, AMissingNameFileLeavesTheText)
{
    testkit::TempDir maps;
    CGameManager manager;
    // The trailing slash is needed because the file name is joined directly to the folder text.
    manager.m_strMapFolder = (maps.Path().string() + "/").c_str();
    String name = "before";
    manager.LoadEventName(name);
    EXPECT_STREQ("before", name.c_str());
    maps.WriteFile("Name.txt", "Sunny Ramps");
    manager.LoadEventName(name);
    EXPECT_STREQ("Sunny Ramps", name.c_str());
    // The file's own line end is no part of the name (it drew as a box after it).
    for (const char* text : {"Sunny Ramps\n", "Sunny Ramps\r\n"})
    {
        maps.WriteFile("Name.txt", text);
        manager.LoadEventName(name);
        EXPECT_STREQ("Sunny Ramps", name.c_str());
    }
}

} // namespace

namespace
{

TEST(FloatResults, OneBlockForEachOfAHundredValues)
{
    testkit::TempDir root;
    CGameManager manager;
    manager.m_strRootFolder = (root.Path().string() + "/").c_str();
    manager.WriteFloatResults();
    const std::string text = testkit::ReadWholeFile(root.Path() / "FloatRes.txt");
    std::size_t blocks = 0;
    // Each search starts one character past the last match, so the same heading is not counted
    // twice.
    for (std::size_t at = text.find("SOURCE DATA"); at != std::string::npos;
         at = text.find("SOURCE DATA", at + 1))
        ++blocks;
    EXPECT_EQ(100u, blocks);
    EXPECT_EQ(0u, text.find("0.000100 - "));
    EXPECT_NE(std::string::npos, text.find("XMVectorSinEst "));
}

} // namespace
