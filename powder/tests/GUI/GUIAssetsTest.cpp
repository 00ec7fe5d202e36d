// The front end's shared assets: loaded on a loader thread from the sample package into every slot
// and table, the root layers with their segments, a missing file leaving only its slot empty, the
// clip getters' tables and their refusal of values outside them, and the sample clips' frames against
// the segment tables (null device).
#include "coreengine/Diagnostics/DebugLogFile.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/RankBar.h"
#include "powder/tests/GUI/GUIFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace
{
using gui_test::GUITest;

// Runs the menu manager's load on a thread of its own while this thread serves its graphics work, as
// the game's loader and main thread do.
void LoadOnLoaderThread(GameMenu& menu, CGameManager& manager)
{
    // Written by the loader thread and read by this one, so it has to be atomic. It is set only
    // after LoadAssets has returned.
    std::atomic<bool> done{false};
    std::thread loader(
        [&]
        {
            menu.LoadAssets();
            done = true;
        });
    // The loop must keep serving until the load is done. Joining the thread straight away would
    // leave the work it hands to this thread undone, and a loader waiting for that work would
    // never finish.
    while (!done)
    {
        if (!manager.ServeMainThreadWork())
            std::this_thread::yield();
    }
    // A thread that is still joinable when its object is destroyed ends the program, so it is
    // joined even though the flag already says the load is over.
    loader.join();
}

void ExpectSegments(const CGUILayer& root, const TGUISegment* pSegments, int nCount)
{
    // The sizes are asserted first so that the indexing below stays inside the arrays. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(nCount, root.m_Markers.GetSize());
    ASSERT_EQ(2 * nCount, root.m_Ranges.GetSize());
    for (int i = 0; i < nCount; ++i)
    {
        EXPECT_EQ(pSegments[i].nMarker, root.m_Markers[i]) << i;
        EXPECT_EQ(pSegments[i].nStart, root.m_SegmentStarts[i]) << i;
        // Each segment takes two neighbouring entries, its start and its end. Segment 3, for
        // example, has its range at entries 6 and 7.
        EXPECT_EQ(pSegments[i].nRangeStart, root.m_Ranges[2 * i]) << i;
        EXPECT_EQ(pSegments[i].nRangeEnd, root.m_Ranges[2 * i + 1]) << i;
    }
}

class GUIAssetsPackageTest : public GUITest
{
protected:
    void SetUp() override
    {
        // The option is set before the base's SetUp runs, which builds the test's world from the
        // options.
        m_Options.bPackage = true;
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
    }
};

TEST_F(GUIAssetsPackageTest, TheLoaderThreadFillsEverySlotAndBothRootsFromThePackage)
{
    LoadOnLoaderThread(Menu(), Manager());
    for (int i = 0; i < kGUITextureCount; ++i)
        EXPECT_NE(nullptr, Menu().m_apTextures[i]) << "texture " << i;
    for (int i = 0; i < kGUIClipCount; ++i)
        EXPECT_NE(nullptr, Menu().m_apClips[i]) << "clip " << i;
    // The entry is the event type divided by ten, so type 40 is found at 4. Entry 0 belongs to no
    // type and is not checked.
    for (int type = 1; type <= 5; ++type)
        EXPECT_NE(nullptr, Menu().m_EventTypeVideos[type]) << type;
    // An entry is the event type plus the difficulty: type 30 at difficulty 2 is entry 32. The
    // table has gaps, so only the entries listed here are expected to be filled.
    for (int index : {0, 20, 21, 22, 23, 30, 31, 32, 33, 40, 50, 51, 52, 53})
        EXPECT_NE(nullptr, Menu().m_EventTitleVideos[index]) << index;
    for (int index : {0, 2, 3, 9, 10, 11})
        EXPECT_NE(nullptr, Menu().m_TrainingTitleVideos[index]) << index;
    for (CVideoWrapper* pStar : Menu().m_StarVideos)
        EXPECT_NE(nullptr, pStar);
    for (int type = 1; type <= 9; ++type)
        EXPECT_NE(nullptr, Menu().m_FlyingIconVideos[type]) << type;
    for (CVideoWrapper* pInstance : Menu().m_FlyingIconInstances)
        EXPECT_NE(nullptr, pInstance);
    EXPECT_EQ(CVideoWrapper::kPlayLoop, Menu().GetClip(GUICLIP_RUZERA_SELECTION)->GetPlayMode());
    EXPECT_EQ(2, Menu().m_anDrobbleTVShared[0]);
    EXPECT_EQ(1, Menu().m_anDrobbleTVShared[1]);
    // The rank bar is made with the assets, its ranks read from the sample's file.
    ASSERT_NE(nullptr, Menu().m_pRankBar);
    EXPECT_EQ(4, Menu().m_pRankBar->GetRankCount());

    ASSERT_NE(nullptr, Menu().m_pFrontRoot);
    ASSERT_NE(nullptr, Menu().m_pPauseRoot);
    EXPECT_NE(nullptr, Menu().m_pFrontRoot->m_pVideo);
    ExpectSegments(*Menu().m_pFrontRoot, kFrontRootSegments, kFrontRootSegmentCount);
    ExpectSegments(*Menu().m_pPauseRoot, kPauseRootSegments, kPauseRootSegmentCount);
    EXPECT_FLOAT_EQ(-0.640625f, Menu().m_pPauseRoot->m_vPosition.x);

    // The two strips hug the top and the bottom of the 16:9 area.
    ASSERT_NE(nullptr, Menu().m_pDrobbleTVTop);
    ASSERT_NE(nullptr, Menu().m_pDrobbleTVBottom);
    // Heights on the screen run from -1 to 1, so 2 / 720 is one pixel of a picture 720 lines high.
    EXPECT_NEAR(1.0f, Menu().m_pDrobbleTVTop->GetRenderObject()->GetCorner(2).y, 2.0f / 720.0f);
    EXPECT_NEAR(-1.0f, Menu().m_pDrobbleTVBottom->GetRenderObject()->GetCorner(0).y, 2.0f / 720.0f);
}

// The built content with one picture and one clip taken away.
class GUIAssetsMissingTest : public GUITest
{
protected:
    // A linked directory would show everything in the original. Each directory on the way to a
    // file left out is therefore made as a real one, and only its other entries are linked.
    void LinkContent(const fs::path& game) override
    {
        const fs::path built(RE_BUILT_DATA_DIR);
        const fs::path data = game / "Data";
        LinkAllBut(built, data, "GUI");
        // Video is held back here because the next call builds it as a directory of its own. A
        // link of that name would lead into the built content itself.
        LinkAllBut(built / "GUI", data / "GUI", "Video", "LevelRect.dds");
        LinkAllBut(built / "GUI" / "Video", data / "GUI" / "Video", "RuzeraSelection.zvd");
    }
    static void LinkAllBut(const fs::path& from, const fs::path& to, const char* pszKeptOut,
                           const char* pszLeftOut = nullptr)
    {
        fs::create_directories(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(from))
        {
            const std::string name = entry.path().filename().string();
            // Names are compared exactly, and a name that matches nothing is not reported:
            // everything would then be linked and the file would not be missing.
            if (name == pszKeptOut || (pszLeftOut && name == pszLeftOut))
                continue;
            // Links leave the built content untouched and spare copying it. A failure throws, so a
            // half-linked directory does not go unnoticed.
            fs::create_symlink(entry.path(), to / name);
        }
    }
};

TEST_F(GUIAssetsMissingTest, AMissingFileLeavesOnlyItsOwnSlotEmpty)
{
    Menu().LoadAssets();
    // Comparing two truth values checks both directions at once: the slot of the missing file must
    // be empty, and every other slot must be filled.
    for (int i = 0; i < kGUITextureCount; ++i)
        EXPECT_EQ(i == GUITEX_LEVEL_RECT, Menu().m_apTextures[i] == nullptr) << "texture " << i;
    for (int i = 0; i < kGUIClipCount; ++i)
        EXPECT_EQ(i == GUICLIP_RUZERA_SELECTION, Menu().m_apClips[i] == nullptr) << "clip " << i;
    EXPECT_NE(nullptr, Menu().m_pFrontRoot);
}

class GUIAssetsTest : public GUITest
{
};

TEST_F(GUIAssetsTest, TheGettersFindTheirTablesEntriesAndGiveAnEmptySlotOutsideThem)
{
    Menu().LoadAssets();
    const struct
    {
        // The getters return the address of a slot and not the clip. For values outside the tables
        // it is the address of an empty slot, so the pointer itself is never null in these cases
        // and can be followed without a check.
        CVideoWrapper** ppGot;
        CVideoWrapper* pExpected;
        const char* what;
    } cases[] = {
        {Menu().GetEventTitleVideo(30, 2, 7), Menu().m_EventTitleVideos[32], "Freestyle Hard"},
        {Menu().GetEventTitleVideo(10, 3, 3), Menu().m_TrainingTitleVideos[3],
         "Slide training, any difficulty"},
        {Menu().GetEventTitleVideo(20, 1, 0), Menu().m_EventTitleVideos[21], "Master Shots Medium"},
        {Menu().GetStarVideo(7), Menu().m_StarVideos[3], "three gold stars"},
        {Menu().GetEventTypeVideo(40), Menu().m_EventTypeVideos[4], "Diz Eduvor Oruzivoz"},
        {Menu().GetEventTypeVideo(0), nullptr, "no type"},
        {Menu().GetEventTypeVideo(70), nullptr, "a type past the table"},
        {Menu().GetEventTypeVideo(-10), nullptr, "a negative type"},
        {Menu().GetEventTitleVideo(50, 20, 0), nullptr, "a difficulty past the table"},
        {Menu().GetEventTitleVideo(30, -1, 0), nullptr, "a negative difficulty"},
        {Menu().GetEventTitleVideo(10, 0, 12), nullptr, "a training past the table"},
    };
    for (const auto& c : cases)
    {
        ASSERT_NE(nullptr, c.ppGot) << c.what;
        EXPECT_EQ(c.pExpected, *c.ppGot) << c.what;
    }
    // The comparison in the table would also hold if both sides were null, so this makes sure that
    // the entry really has a clip.
    EXPECT_NE(nullptr, Menu().m_EventTitleVideos[32]);
    RestartDebugLogFile();
    const std::string log = testkit::ReadWholeFile(fs::current_path() / "debug.txt");
    std::size_t count = 0;
    for (std::size_t at = log.find("no title clip"); at != std::string::npos;
         at = log.find("no title clip", at + 1))
        ++count;
    // Three of the cases ask for a title outside its table, yet the message may appear only once
    // in the log.
    EXPECT_EQ(1u, count) << "logged once";

    // Selection memory outside the catalogue's limits is clamped into it.
    Menu().SavedSelectionOf(40) = 5;
    // State 40 lies past the last one and lands on the last entry. The function returns a
    // reference that is written through, so without the clamp the assignment would go outside the
    // array.
    EXPECT_EQ(5, Menu().m_SavedSelection[kGameMenuStateCount - 1]);
    Menu().EventSelectionOf(9, 25) = 7;
    // Theme 9 and stage 25 are both too large, and together they come to the last stage of the
    // last theme.
    EXPECT_EQ(7, Menu().m_EventSelection[kFrontEndThemes * kFrontEndStagesPerTheme - 1]);
    Menu().StageSelectionOf(-3) = 2;
    EXPECT_EQ(2, Menu().m_StageSelection[0]);
}

TEST_F(GUIAssetsTest, TheSampleClipsHoldEveryFrameTheirMarkersName)
{
    unsigned frontLast = 0;
    // A segment's marker or start may lie beyond its range's end, so the highest of the three
    // counts as the last frame it needs.
    for (const TGUISegment& s : kFrontRootSegments)
        frontLast = std::max({frontLast, s.nRangeEnd, s.nMarker, s.nStart});
    unsigned pauseLast = 0;
    for (const TGUISegment& s : kPauseRootSegments)
        pauseLast = std::max({pauseLast, s.nRangeEnd, s.nMarker, s.nStart});
    const struct
    {
        const char* clip;
        unsigned lastFrame;
    } cases[] = {{kFrontRootClip, frontLast},
                 {kPauseRootClip, pauseLast},
                 {"HUD/Combo_Panel.bik", 115},
                 {"DrobbleTV/DrobbleTV_Upper.bik", 75},
                 {"DrobbleTV/DrobbleTV_Bottom.bik", 45},
                 {"Trophies/Stunts_2.BIK", 30}};
    for (const auto& c : cases)
    {
        CVideoWrapper* pClip = nullptr;
        Manager().LoadGUIVideo(c.clip, &pClip, 0, 0, 0);
        ASSERT_NE(nullptr, pClip) << c.clip;
        // Frames are counted from zero, so a clip whose last named frame is 115 needs at least 116
        // of them. Equal numbers would be one frame short.
        EXPECT_GT(pClip->GetFrameCount(), c.lastFrame) << c.clip;
        // The clip was loaded into a local pointer and not into one of the menu's slots, so the
        // test frees it. A failed EXPECT above does not skip this.
        delete pClip;
    }
}

} // namespace
