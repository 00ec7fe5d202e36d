/*
 * Builds small trees of themes, stages and events, has the manager load them as its catalogue, and
 * checks what was found, numbered and selected. Each test first writes folders and descriptions
 * through the content fixture, then calls Load, then reads the result by index through Theme,
 * Stage and Event. Loading again after a change on disk rebuilds the catalogue, which two of the
 * tests use to see how the current selection follows. The indices count what was found, from 0,
 * and are not the numbers in the folder names.
 */
#include "ContentFixture.h"

#include "powder/App/GameMenuSeam.h"
#include "testkit/ZipBuilder.h"

#include <string>
#include <vector>

namespace
{

class CatalogueTest : public ContentTest
{
};

TEST_F(CatalogueTest, MissingThemeDigitsArePassedOverAndStageNumbersEndAtTheFirstGap)
{
    // Theme number 2 is missing, but theme 3 is still found and takes index 1. Stage number 3 is
    // missing too, and there the search ends, so S04_D is never reached.
    Level("W01_First/S01_A/E01_X", "MapName=\"M.XML\"");
    Level("W01_First/S02_B/E01_X", "MapName=\"M.XML\"");
    Level("W01_First/S04_D/E01_X", "MapName=\"M.XML\"");
    Level("W03_Third/S01_A/E01_X", "MapName=\"M.XML\"");
    Load();
    ASSERT_EQ(2, ThemeCount());
    EXPECT_STREQ("W01_First", Theme(0).m_strName.c_str());
    EXPECT_STREQ("W03_Third", Theme(1).m_strFolder.c_str());
    ASSERT_EQ(2, Theme(0).m_Stages.GetSize()) << "stage 4 follows a gap";
    EXPECT_STREQ("S02_B", Stage(0, 1).m_strFolder.c_str());
    // The stage points back at the very theme object in the catalogue, hence the comparison of
    // addresses.
    EXPECT_EQ(&Theme(0), Stage(0, 1).m_pTheme);
    EXPECT_EQ(1, Theme(1).m_Stages.GetSize());
}

TEST_F(CatalogueTest, TwoFoldersForOneNumberGiveOneStage)
{
    Level("W01_T/S01_A/E01_X", "MapName=\"M.XML\"");
    Level("W01_T/S01_B/E01_X", "MapName=\"M.XML\"");
    Load();
    ASSERT_EQ(1, ThemeCount());
    ASSERT_EQ(1, Theme(0).m_Stages.GetSize());
    // Which of the two folders wins depends on the order in which the file system lists them, so
    // either is accepted.
    const std::string name = Stage(0, 0).m_strFolder.c_str();
    EXPECT_TRUE(name == "S01_A" || name == "S01_B") << name;
}

TEST_F(CatalogueTest, StageAndEventFoldersAreFoundWithoutRegardToCase)
{
    Level("W01_T/S01_A/E01_X", "MapName=\"M.XML\"");
    Level("W01_T/s02_lower/e01_x", "MapName=\"M.XML\"");
    Level("W01_T/s02_lower/E02_Y", "MapName=\"M.XML\"");
    // The name fits an event folder but it belongs to a plain file, so the count below stays at
    // two.
    Write("Worlds/W01_T/s02_lower/e03_not_a_folder", "a file");
    Load();
    ASSERT_EQ(2, Theme(0).m_Stages.GetSize());
    EXPECT_STREQ("s02_lower", Stage(0, 1).m_strFolder.c_str());
    ASSERT_EQ(2, Stage(0, 1).m_Events.GetSize());
    EXPECT_STREQ("e01_x", Event(0, 1, 0).m_strFolder.c_str());
}

TEST_F(CatalogueTest, AnEventWithoutItsDescriptionPlaysTheStagesMapAndNothingIsWrittenIntoTheContent)
{
    // This description lies in the stage's own folder, and the event below has none, so map name
    // and scale must both come down from the stage.
    Level("W01_T/S01_A", "MapName=\"Base.XML\" Scale=\"0.8\"");
    Folder("Worlds/W01_T/S01_A/E01_Bare");
    // The round count is taken from the round files present, so one file gives 1.
    Write("Worlds/W01_T/S01_A/E01_Bare/Round1.XML", "<Round/>");
    Load();
    const CGameLevelData& event = Event(0, 0, 0);
    EXPECT_STREQ("Base.XML", event.m_strMapName.c_str());
    EXPECT_FLOAT_EQ(0.8f, event.m_fScale);
    EXPECT_EQ(1, event.m_nRoundCount);
    EXPECT_STREQ("S01_A", Stage(0, 0).m_strDisplayName.c_str()) << "the folder's name";
    // The defaults are filled in only in memory: neither the missing description nor the missing
    // display name may appear on disk after a load.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Data/Worlds/W01_T/S01_A/E01_Bare/LevelInfo.XML"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Data/Worlds/W01_T/S01_A/DisplayName.txt"));
}

TEST_F(CatalogueTest, EventsAreNumberedInOrderAndUnnumberedOnesTakeNoNumber)
{
    // Type 4 marks the events without a number. The five types give 1, -1, 2, -1, 3: a skipped
    // event does not use up a number.
    const int types[] = {10, 4, 20, 4, 30};
    for (int e = 0; e < 5; ++e)
        Level("W01_T/S01_A/E0" + std::to_string(e + 1) + "_X",
              "MapName=\"M.XML\" TargetType=\"" + std::to_string(types[e]) + "\"");
    Write("Worlds/W01_T/S01_A/DisplayName.txt", "First Steps");
    Load();
    std::vector<int> numbers;
    for (int e = 0; e < Stage(0, 0).m_Events.GetSize(); ++e)
        numbers.push_back(Event(0, 0, e).m_nEventNumber);
    EXPECT_EQ((std::vector<int>{1, -1, 2, -1, 3}), numbers);
    EXPECT_STREQ("First Steps", Stage(0, 0).m_strDisplayName.c_str());
    ASSERT_EQ(3 + 5, gLeaderboardInfos.GetSize()) << "the global boards, then every event's board";
    // Index 7 is the last of the 3 global and 5 event boards. Its id is the index plus one. Its
    // event is the position from 0, so 4, while the title counts from 1 and says Event 5. The
    // title goes by position and not by the event number, which is 3 for this event.
    const LBInfo& last = gLeaderboardInfos[7];
    EXPECT_EQ(8, last.nId);
    EXPECT_EQ(4, last.nEvent);
    EXPECT_EQ(std::wstring(L"Part 1 - Stage 1 - Event 5"), last.szName);
}

TEST_F(CatalogueTest, ACatalogueInAPackageReadsLikeOneOnDisk)
{
    const std::string level = "<LevelInfo MapName=\"Packed.XML\" TargetType=\"30\"/>";
    ASSERT_TRUE(testkit::ZipBuilder()
                    .Folder("Data/")
                    .Folder("Data/Worlds/")
                    .Folder("Data/Worlds/W01_Packed/")
                    .Folder("Data/Worlds/W01_Packed/S01_One/")
                    .File("Data/Worlds/W01_Packed/S01_One/DisplayName.txt", "Packed Stage")
                    .Folder("Data/Worlds/W01_Packed/S01_One/E01_Only/")
                    .File("Data/Worlds/W01_Packed/S01_One/E01_Only/LevelInfo.XML", level)
                    .File("Data/Worlds/W01_Packed/S01_One/E01_Only/Round1.XML", "<Round/>")
                    .Folder("Data/Worlds/W01_Packed/S02_Two/")
                    .Folder("Data/Worlds/W01_Packed/S02_Two/E01_A/")
                    .File("Data/Worlds/W01_Packed/S02_Two/E01_A/LevelInfo.XML", level)
                    .Folder("Data/Worlds/W01_Packed/S02_Two/E02_B/")
                    .File("Data/Worlds/W01_Packed/S02_Two/E02_B/LevelInfo.XML", level)
                    .WriteTo(folder.Path() / "Data.pak"));
    // No Data folder was written to disk in this test, so whatever the load finds has come from
    // the package. The fixture's TearDown closes it again.
    ASSERT_EQ(1, OpenGameDataPackage("Data.pak"));
    Load();
    ASSERT_EQ(1, ThemeCount());
    ASSERT_EQ(2, Theme(0).m_Stages.GetSize());
    EXPECT_STREQ("Packed Stage", Stage(0, 0).m_strDisplayName.c_str());
    EXPECT_STREQ("Packed.XML", Event(0, 0, 0).m_strMapName.c_str());
    EXPECT_EQ(1, Event(0, 0, 0).m_nRoundCount);
    EXPECT_EQ(2, Stage(0, 1).m_Events.GetSize());
}

TEST_F(CatalogueTest, EmptyTreesThemesWithoutStagesAndStagesWithoutEventsStartNoStage)
{
    // Runs the same calls on whatever tree exists at the time. Stage 3 and event 2 are out of
    // range on each of the three trees, so the selection has to cope with indices that nothing
    // matches, and no start may leave a scene behind, pending or current.
    const auto tryEverything = [this]
    {
        Load();
        manager->SelectTheme(0);
        manager->SelectStage(3);
        manager->SelectEvent(2);
        manager->UpdateProgress();
        manager->StartStage(0);
        EXPECT_EQ(nullptr, manager->m_pPendingScene);
        EXPECT_EQ(0, manager->m_bPendingSceneReady);
        EXPECT_EQ(0, manager->LoadCurrentStage());
        EXPECT_EQ(nullptr, manager->m_pScene);
        EXPECT_EQ(nullptr, manager->GetCurrentLevelData());
    };
    tryEverything();
    EXPECT_EQ(0, ThemeCount());
    // An index of -1 means that nothing is selected, as there is nothing to select.
    EXPECT_EQ(-1, manager->m_nCurrentTheme);

    Folder("Worlds/W01_Empty");
    tryEverything();
    ASSERT_EQ(1, ThemeCount());
    EXPECT_EQ(0, Theme(0).m_Stages.GetSize());
    EXPECT_EQ(-1, manager->m_nCurrentStage);

    Folder("Worlds/W01_Empty/S01_NoEvents");
    tryEverything();
    ASSERT_EQ(1, Theme(0).m_Stages.GetSize());
    EXPECT_EQ(-1, manager->m_nCurrentEvent);
    // The helper ran three times, and each run tries to start a stage twice, through StartStage
    // and LoadCurrentStage: 3 times 2 gives 6.
    EXPECT_EQ(6u, boxes.Shown().size()) << "each start says the map is not found";
}

TEST_F(CatalogueTest, ARebuildKeepsTheSelectionAsFarAsTheNewCatalogueAllows)
{
    for (const char* path : {"W01_A/S01_A/E01_X", "W01_A/S01_A/E02_X", "W02_B/S01_A/E01_X",
                             "W03_C/S01_A/E01_X", "W03_C/S02_B/E01_X", "W03_C/S02_B/E02_X"})
        Level(path, "MapName=\"M.XML\"");
    Load();
    manager->SelectTheme(2);
    manager->SelectStage(1);
    manager->SelectEvent(1);
    // Takes away the selected theme. Of the two that remain, the first has one stage with two
    // events, which is why event 1 can survive while theme and stage fall back to 0.
    std::filesystem::remove_all(folder.Path() / "Data/Worlds/W03_C");
    Load();
    EXPECT_EQ(0, manager->m_nCurrentTheme) << "theme 2 of two wraps to 0";
    EXPECT_EQ(0, manager->m_nCurrentStage) << "stage 1 of one is held to 0";
    EXPECT_EQ(1, manager->m_nCurrentEvent);
    // The current level data must be the object in the rebuilt catalogue, not one from before the
    // second load.
    EXPECT_EQ(&Event(0, 0, 1), manager->GetCurrentLevelData());
}

} // namespace
