/*
 * Loads the sample content of the build into a manager inside the test process, without a window
 * or a main loop, and checks the catalogue of a new player. The fixture reads the catalogue and
 * works out the locks once. The test then walks themes, stages and events, printing each with its
 * lock while it counts them and collects their target types, and compares the totals at the end.
 */
#include "coreengine/FileIO/BaseFolder.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "testkit/TempDir.h"
#include "testkit/game/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace
{

// The catalogue of the sample content the build makes, on a fresh profile.
class SampleContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = std::make_unique<CGameManager>();
        gGlobalGameManager = manager.get();
        manager->SetUpFolders();
        manager->m_pUserInformation = &manager->m_UserInfo;
        manager->LoadCatalogue();
        // Comes last because it sets the locks of the events that LoadCatalogue has just read.
        manager->UpdateProgress();
    }
    void TearDown() override
    {
        // The global pointer is cleared only after this, so it still leads to the manager while
        // that is being destroyed.
        manager.reset();
        gGlobalGameManager = nullptr;
    }

    // The folder above Data, since the game looks for Data relative to its working directory.
    testkit::ScopedWorkingDir workingDir{std::filesystem::path(RE_BUILT_DATA_DIR).parent_path()};
    CScopedAppServices services;
    std::unique_ptr<CGameManager> manager;
};

TEST_F(SampleContentTest, ThreeThemesOfEveryEventTypeOpenFromTheFirstEvent)
{
    std::printf("The sample catalogue on a fresh profile (+ unlocked, - locked):\n");
    int events = 0;
    std::set<int> types;
    for (int t = 0; t < manager->m_Themes.GetSize(); ++t)
    {
        const CGameTheme& theme = *manager->m_Themes[t];
        std::printf("%c %s\n", theme.m_bLocked ? '-' : '+', theme.m_strName.c_str());
        for (int s = 0; s < theme.m_Stages.GetSize(); ++s)
        {
            const CGameStage& stage = *theme.m_Stages[s];
            std::printf("  %c %s \"%s\"\n", stage.m_bLocked ? '-' : '+', stage.m_strFolder.c_str(),
                        stage.m_strDisplayName.c_str());
            for (int e = 0; e < stage.m_Events.GetSize(); ++e)
            {
                const CGameLevelData& event = *stage.m_Events[e];
                std::printf("    %c %2d %-24s type %2d difficulty %d flags %u rounds %d\n",
                            event.m_bLocked ? '-' : '+', event.m_nEventNumber, event.m_strFolder.c_str(),
                            event.m_nTargetType, event.m_nDifficulty, event.m_dwUnlockingFlags,
                            event.m_nRoundCount);
                ++events;
                types.insert(event.m_nTargetType);
                EXPECT_GE(event.m_nRoundCount, 1) << event.m_strFolder.c_str();
                // This text stands in the map name of a level that names no map, so every sample
                // event must differ from it.
                EXPECT_NE(0, std::strcmp("No Map Defined", event.m_strMapName.c_str()));
            }
        }
    }
    // Stops the test here on a mismatch, as the lines below index themes 0 and 2. The listing is
    // already printed by then and shows what was found.
    ASSERT_EQ(3, manager->m_Themes.GetSize());
    EXPECT_EQ(4, manager->m_Themes[0]->m_Stages.GetSize());
    EXPECT_GE(events, 22);
    // Compares the whole set, so an additional type fails as surely as a missing one.
    EXPECT_EQ((std::set<int>{4, 10, 20, 30, 40, 50, 60}), types);
    EXPECT_EQ(0, manager->m_Themes[0]->m_bLocked);
    EXPECT_EQ(0, manager->m_Themes[0]->m_Stages[0]->m_Events[0]->m_bLocked);
    EXPECT_EQ(1, manager->m_Themes[2]->m_bLocked) << "the third theme waits for a key event";
}

} // namespace
