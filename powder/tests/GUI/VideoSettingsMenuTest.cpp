// The video settings screen over the sample front root, on a null device whose adapter offers an
// injected list of display modes: the aspect groups and their kept positions, the rows' bounds, Apply
// with and without a display change, the keep-or-restore question and its countdown, and Back.
#include "powder/GUI/VideoSettingsMenu.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/DisplayState.h"
#include "powder/App/GameSettings.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/game/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace gui_test
{
namespace
{

// One format for all the modes, so that the entries differ by size alone.
constexpr D3DFORMAT kFormat = D3DFMT_X8R8G8B8;
// The window the tests start in comes first among the 16:9 sizes.
constexpr D3DDISPLAYMODE kModes[] = {
    {1280, 720, 60, kFormat}, {1920, 1080, 60, kFormat}, {1680, 1050, 60, kFormat},
    {1280, 800, 60, kFormat}, {1600, 900, 60, kFormat},  {1280, 768, 60, kFormat},
    {1024, 768, 60, kFormat}, {1366, 768, 60, kFormat},  {1280, 1024, 60, kFormat},
};

// Stands in for the profile and counts the calls of Save, by which the tests see how often an
// Apply or a restore wrote it. The other methods do nothing or give fixed answers.
class CountingProfile final : public IUserInformation
{
public:
    void IncrementMammothCount() override {}
    void AwardAchievementOnce(int) override {}
    bool HasStunt(int) const override { return true; }
    int CountStunt(int) override { return 0; }
    void CountPod() override {}
    void CheckMilestoneAchievements() override {}
    int Save() override { return ++m_nSaves; }
    int m_nSaves = 0;
};

// Opens the screen at 1280 x 720 with default settings and a settings file in the test's own
// folder. Press works on the setting rows and Choose on the items below them; the results are read
// from the running display, the settings in memory and the file on disk.
class VideoSettingsTest : public GUITest
{
protected:
    void SetUp() override
    {
        // The modes have to be in place before the base SetUp creates the device that reports
        // them.
        D3D9TestSetNullDisplayModes(kModes, static_cast<UINT>(std::size(kModes)), &kModes[1]);
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        Menu().LoadAssets();
        Manager().m_pUserInformation = &m_Profile;
        // The settings are a global that outlives a test, so they begin from their defaults here
        // and go back to them in TearDown.
        gGameSettings = CGameSettings{};
        gGameSettings.Refresh = 0;
        // Points the saving at the test's own folder, so no other settings file is written and a
        // missing file means nothing was saved.
        gGameSettings.SettingsPath = (m_World.Root() / "data" / "Settings.XML").string().c_str();
        Open();
    }
    void TearDown() override
    {
        Manager().m_pUserInformation = nullptr;
        gGameSettings = CGameSettings{};
        // The volumes were applied from the settings, so resetting the settings alone would leave
        // the old volumes in force.
        ApplySettingsVolumes();
        GUITest::TearDown();
        // The injected list is withdrawn last, after the base TearDown, mirroring SetUp.
        D3D9TestSetNullDisplayModes(nullptr, 0, nullptr);
    }
    // Also called in the middle of tests for a fresh start: it drops the current menu and the
    // history, so the new screen takes its settings and display anew.
    void Open()
    {
        Menu().Reset();
        Menu().m_History.RemoveAll();
        Menu().SetState(GMS_VIDEO_SETTINGS, 1);
        Settle();
        // Ends the front root's travel at once instead of waiting for it, so that the screen takes
        // keys from the next frame on.
        Menu().m_pFrontRoot->StopVideo(0);
        Menu().m_bCursorShown = 0;
        ASSERT_NE(nullptr, Video());
    }
    void Settle()
    {
        for (int i = 0; i < 600 && Menu().m_bTransition; ++i)
            MenuFrame();
    }
    CVideoSettingsMenu* Video() const { return dynamic_cast<CVideoSettingsMenu*>(Menu().m_pMenu); }
    void Press(int nRow, int nKey)
    {
        // The flag decides whether m_nSelection means a setting row or an item such as Apply;
        // Choose clears it for the same reason.
        Video()->m_bInLineList = 1;
        Video()->m_nSelection = nRow;
        PressInMenus(nKey);
    }
    void Choose(int nItem)
    {
        Video()->m_bInLineList = 0;
        Video()->m_nSelection = nItem;
        PressInMenus(VK_RETURN);
    }
    std::string Resolution() const { return Video()->ResolutionText().c_str(); }
    static std::string BackBuffer()
    {
        const TDisplayState display = CurrentDisplay();
        return std::to_string(display.nWidth) + " x " + std::to_string(display.nHeight);
    }
    bool SettingsSaved() const { return std::filesystem::exists(gGameSettings.SettingsPath.c_str()); }
    // Reads the file into a separate object, so the tests compare what was written and not what
    // gGameSettings holds. The check is an EXPECT because a fatal assertion can't be used in a
    // function that returns a value.
    CGameSettings SavedSettings() const
    {
        CGameSettings saved;
        saved.SettingsPath = gGameSettings.SettingsPath;
        EXPECT_TRUE(saved.Reload());
        return saved;
    }

    CountingProfile m_Profile;
    CScopedAppServices m_Services;
};

TEST_F(VideoSettingsTest, SizesFallIntoTheirAspectGroupsByWidthOverHeight)
{
    // The last four rows sit on the borders: 1750/1000 = 1.75 still counts as 16:9 while 1.749 is
    // 16:10, and 1.5 is still 16:10 while 1.499 is 4:3. So 1280 x 768, at 1.67, falls under 16:10
    // and 1280 x 1024, at 1.25, under 4:3.
    const struct
    {
        unsigned w, h;
        int group;
    } cases[] = {
        {1920, 1080, CVideoSettingsMenu::GROUP_16_9},  {1600, 900, CVideoSettingsMenu::GROUP_16_9},
        {1366, 768, CVideoSettingsMenu::GROUP_16_9},   {1680, 1050, CVideoSettingsMenu::GROUP_16_10},
        {1280, 800, CVideoSettingsMenu::GROUP_16_10},  {1280, 768, CVideoSettingsMenu::GROUP_16_10},
        {1024, 768, CVideoSettingsMenu::GROUP_4_3},    {1280, 1024, CVideoSettingsMenu::GROUP_4_3},
        {1750, 1000, CVideoSettingsMenu::GROUP_16_9},  {1749, 1000, CVideoSettingsMenu::GROUP_16_10},
        {1500, 1000, CVideoSettingsMenu::GROUP_16_10}, {1499, 1000, CVideoSettingsMenu::GROUP_4_3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.group, CVideoSettingsMenu::AspectGroupOf(c.w, c.h)) << c.w << " x " << c.h;

    // The lists keep the order of the display modes: indices into the context's list.
    const auto list = [this](int group)
    {
        std::string sizes;
        for (int mode : Video()->ModeList(group))
            sizes += std::to_string(DisplayMode(mode)->nWidth) + "x" +
                     std::to_string(DisplayMode(mode)->nHeight) + " ";
        return sizes;
    };
    EXPECT_EQ("1280x720 1920x1080 1600x900 1366x768 ", list(CVideoSettingsMenu::GROUP_16_9));
    EXPECT_EQ("1680x1050 1280x800 1280x768 ", list(CVideoSettingsMenu::GROUP_16_10));
    EXPECT_EQ("1024x768 1280x1024 ", list(CVideoSettingsMenu::GROUP_4_3));
    EXPECT_EQ(CVideoSettingsMenu::GROUP_16_9, Video()->AspectGroup()) << "the group of the running display";
    EXPECT_EQ("1280 x 720", Resolution());
}

TEST_F(VideoSettingsTest, EachAspectGroupKeepsItsOwnPosition)
{
    using M = CVideoSettingsMenu;
    // From 1280 x 720 the two steps lead over 1920 x 1080 to 1600 x 900, in the order of the mode
    // list and not by size.
    Press(M::ROW_RESOLUTION, VK_RIGHT);
    Press(M::ROW_RESOLUTION, VK_RIGHT);
    EXPECT_EQ("1600 x 900", Resolution());
    Press(M::ROW_ASPECT, VK_RIGHT);
    EXPECT_EQ(M::GROUP_4_3, Video()->AspectGroup());
    EXPECT_EQ("1024 x 768", Resolution()) << "a group not visited yet starts at its first size";
    // The 4:3 group holds two sizes: the first step reaches 1280 x 1024 and the second stays
    // there, as sizes do not wrap the way the groups do.
    Press(M::ROW_RESOLUTION, VK_RIGHT);
    Press(M::ROW_RESOLUTION, VK_RIGHT);
    EXPECT_EQ("1280 x 1024", Resolution()) << "the last size stays the last";
    Press(M::ROW_ASPECT, VK_LEFT);
    EXPECT_EQ("1600 x 900", Resolution());
    // Left from 16:9 goes to 16:10 and left again to 4:3, which still has the size chosen in it
    // before.
    Press(M::ROW_ASPECT, VK_LEFT);
    Press(M::ROW_ASPECT, VK_LEFT);
    EXPECT_EQ(M::GROUP_4_3, Video()->AspectGroup()) << "the groups wrap";
    EXPECT_EQ("1280 x 1024", Resolution());
    EXPECT_EQ(1280u, gGameSettings.ResX) << "the settings follow the choice before it is applied";
    EXPECT_EQ(1024u, gGameSettings.ResY);
    EXPECT_EQ("1280 x 720", BackBuffer()) << "nothing switches before Apply";
}

TEST_F(VideoSettingsTest, ValuesStopAtTheirEndsAndEveryStepClicks)
{
    using M = CVideoSettingsMenu;
    const struct
    {
        const char* name;
        int row;
        int key;
        std::uint32_t detailBefore;
        std::uint32_t detailAfter;
    } cases[] = {
        {"left on the first size", M::ROW_RESOLUTION, VK_LEFT, 2, 2},
        {"detail below low", M::ROW_DETAIL, VK_LEFT, 0, 0},
        {"detail above high", M::ROW_DETAIL, VK_RIGHT, 2, 2},
        {"detail down", M::ROW_DETAIL, VK_LEFT, 2, 1},
        {"detail up", M::ROW_DETAIL, VK_RIGHT, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Written straight into the settings so that each case starts from its own value, whatever
        // the case before left.
        gGameSettings.Detail = c.detailBefore;
        // The recorder isn't cleared between cases, so the click is measured as a difference. A
        // key that changes nothing still has to click once.
        const int clicks = m_Sounds.CountOf(191);
        Press(c.row, c.key);
        EXPECT_EQ(clicks + 1, m_Sounds.CountOf(191));
        EXPECT_EQ(c.detailAfter, gGameSettings.Detail);
        EXPECT_EQ("1280 x 720", Resolution());
        EXPECT_FALSE(Video()->HasChanges()) << "neither a size at its end nor the detail needs a switch";
    }
}

TEST_F(VideoSettingsTest, ADetailChangeAloneMakesApplySaveAndClose)
{
    Press(CVideoSettingsMenu::ROW_DETAIL, VK_LEFT);
    Choose(Video()->ApplyItem());
    // With no display switch there is nothing to confirm, so Apply goes straight back to the
    // settings menu without the keep-or-restore question.
    EXPECT_EQ(GMS_SETTINGS, Menu().m_eNextState);
    EXPECT_FALSE(Menu().m_bMessageBoxOpen);
    EXPECT_EQ(1, m_Sounds.CountOf(188));
    EXPECT_GE(m_Sounds.CountOf(186), 1);
    EXPECT_EQ(1, m_Profile.m_nSaves);
    ASSERT_TRUE(SettingsSaved());
    EXPECT_EQ(1u, SavedSettings().Detail);
    EXPECT_EQ("1280 x 720", BackBuffer());
}

TEST_F(VideoSettingsTest, BackAsksOnlyWhenTheSettingsDifferAndDiscardRestoresThem)
{
    using M = CVideoSettingsMenu;
    // V-sync reaches the settings only through Apply: leaving drops it without a question.
    Press(M::ROW_VSYNC, VK_RIGHT);
    EXPECT_TRUE(Video()->HasChanges());
    PressInMenus(VK_ESCAPE);
    EXPECT_FALSE(Menu().m_bMessageBoxOpen);
    EXPECT_EQ(GMS_SETTINGS, Menu().m_eNextState);
    EXPECT_EQ(0u, gGameSettings.VSYNC);
    EXPECT_FALSE(SettingsSaved());

    // A new screen, so that the settings which Discard restores are the unchanged ones of this
    // opening.
    Open();
    Press(M::ROW_RESOLUTION, VK_RIGHT);
    PressInMenus(VK_ESCAPE);
    ASSERT_TRUE(Menu().m_bMessageBoxOpen);
    EXPECT_EQ(MSGBTN_DISCARD | MSGBTN_BACK, Menu().m_nMessageBoxButtons);
    EXPECT_EQ(std::u16string(u"Changes Have been made\r\nDo you want to Discard those changes?"),
              std::u16string(Menu().m_szMessageText));
    // Escape picks the question's Back button. The frame after it lets the screen act on the
    // answer before the state is checked.
    PressInMenus(VK_ESCAPE);
    MenuFrame();
    EXPECT_EQ(GMS_VIDEO_SETTINGS, Menu().m_eNextState) << "Back in the question stays";
    EXPECT_EQ(1920u, gGameSettings.ResX);

    PressInMenus(VK_ESCAPE);
    ASSERT_TRUE(Menu().m_bMessageBoxOpen);
    // Enter picks Discard here, whereas in the question after an Apply it picks Yes.
    PressInMenus(VK_RETURN);
    MenuFrame();
    EXPECT_EQ(GMS_SETTINGS, Menu().m_eNextState);
    EXPECT_EQ(1280u, gGameSettings.ResX) << "Discard brings the settings of the opening back";
    EXPECT_EQ(720u, gGameSettings.ResY);
    EXPECT_FALSE(SettingsSaved()) << "and saves nothing";
    EXPECT_EQ("1280 x 720", BackBuffer());
}

TEST_F(VideoSettingsTest, ApplySwitchesCountsDownAndNoOrTheTimeOutRestoresWhileYesKeeps)
{
    using M = CVideoSettingsMenu;
    // Yes comes last because it leaves 1600 x 900 running; the two cases before it bring 1280 x
    // 720 back, from which the next case's two steps to the right start.
    const struct
    {
        const char* name;
        int answer; // the key that answers, or 0 for none
        bool keeps;
    } cases[] = {
        {"No", VK_ESCAPE, false},
        {"no answer in ten seconds", 0, false},
        {"Yes", VK_RETURN, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without the old file, the sizes read back below can't be left over from the previous
        // case.
        std::filesystem::remove(gGameSettings.SettingsPath.c_str());
        m_Profile.m_nSaves = 0;
        Open();
        Press(M::ROW_RESOLUTION, VK_RIGHT);
        Press(M::ROW_RESOLUTION, VK_RIGHT);
        Choose(Video()->ApplyItem());
        ASSERT_TRUE(Menu().m_bMessageBoxOpen);
        EXPECT_EQ(MSGBTN_YES | MSGBTN_NO, Menu().m_nMessageBoxButtons);
        EXPECT_EQ("1600 x 900", BackBuffer()) << "Apply switches at once";
        EXPECT_EQ(1600u, SavedSettings().ResX) << "and saves the display that runs";
        EXPECT_EQ(9, Video()->SecondsLeft()) << "10 in the step of the apply, 9 once the button is released";
        if (c.answer != 0)
        {
            PressInMenus(c.answer);
            MenuFrame();
        }
        else
        {
            int last = Video()->SecondsLeft();
            // 700 frames are more than 11 seconds, so the ten-second countdown has to end within
            // the loop; a question that stayed open would fail the check after it.
            for (int frame = 0; frame < 700 && Menu().m_bMessageBoxOpen; ++frame)
            {
                MenuFrame();
                const int left = Video()->SecondsLeft();
                // A negative value means that no countdown is running, as after the question has
                // closed, and mustn't overwrite the last second shown.
                if (left >= 0)
                {
                    // Seen frame by frame, the value either stays or drops by one: 7 followed by 5
                    // would fail.
                    EXPECT_TRUE(left == last || left == last - 1) << "counts down one by one";
                    last = left;
                }
            }
            EXPECT_EQ(0, last) << "down to 0";
            EXPECT_FALSE(Menu().m_bMessageBoxOpen) << "the question closes by itself";
            MenuFrame();
        }
        // After Yes the screen may already have given way to the settings menu, in which case
        // Video() is null.
        EXPECT_FALSE(Video() && Video()->IsCountingDown());
        if (c.keeps)
        {
            EXPECT_EQ(GMS_SETTINGS, Menu().m_eNextState);
            EXPECT_EQ("1600 x 900", BackBuffer());
            EXPECT_EQ(1600u, gGameSettings.ResX);
            continue;
        }
        EXPECT_EQ(GMS_VIDEO_SETTINGS, Menu().m_eNextState) << "the screen stays";
        EXPECT_EQ("1280 x 720", BackBuffer()) << "the previous display is back";
        EXPECT_EQ(1280u, SavedSettings().ResX) << "and saved";
        // One save for the Apply and one for the restore.
        EXPECT_EQ(2, m_Profile.m_nSaves);
        ASSERT_NE(nullptr, Video());
        EXPECT_TRUE(Video()->HasChanges()) << "Apply can be chosen again";
        EXPECT_EQ("1280 x 720", Resolution());
    }
}

// The step of an Apply shows the new display without waiting for the disk: the profile and the
// settings are written at the start of the next step, or when the screen goes before it. Until then
// the file on disk is the last one written, whole.
TEST_F(VideoSettingsTest, TheApplysSaveWaitsForTheNextStepAndLandsEvenWhenTheScreenGoesFirst)
{
    using M = CVideoSettingsMenu;
    for (const bool bScreenGoes : {false, true})
    {
        SCOPED_TRACE(bScreenGoes ? "the screen goes right after the Apply" : "the next step");
        Open();
        ASSERT_EQ("1280 x 720", BackBuffer());
        // Puts a complete file on disk first, so that there is an earlier state to compare with
        // before the delayed save lands.
        ASSERT_TRUE(gGameSettings.Save());
        const std::uint32_t before = SavedSettings().ResX;
        m_Profile.m_nSaves = 0;
        Press(M::ROW_RESOLUTION, VK_RIGHT);
        Press(M::ROW_RESOLUTION, VK_RIGHT);
        Video()->m_bInLineList = 0;
        Video()->m_nSelection = Video()->ApplyItem();
        // One single frame with the key down. Choose would also run the frame of the release, and
        // by then the waiting save would have been written.
        MenuFrame({VK_RETURN});
        ASSERT_EQ("1600 x 900", BackBuffer()) << "the Apply's step switched";
        EXPECT_TRUE(Menu().IsSaveWaiting());
        EXPECT_EQ(0, m_Profile.m_nSaves) << "nothing written in the Apply's step";
        EXPECT_EQ(before, SavedSettings().ResX) << "a stop now finds the last file whole";
        // Two ways for the waiting save to land: dropping the menu with its screen has to write
        // it, just as the next frame does.
        if (bScreenGoes)
            Menu().Reset();
        else
            MenuFrame();
        EXPECT_EQ(1600u, SavedSettings().ResX);
        EXPECT_EQ(1, m_Profile.m_nSaves) << "the profile too, once";
        // Only the first case has to tidy up: the menu is already gone in the second, and no case
        // follows it.
        if (!bScreenGoes)
        {
            EXPECT_FALSE(Menu().IsSaveWaiting());
            PressInMenus(VK_ESCAPE);
            MenuFrame();
            ASSERT_EQ("1280 x 720", BackBuffer()) << "No brings the start display back for the next case";
        }
    }
}

} // namespace
} // namespace gui_test
