// The settings screen over the sample front root (null device): values at their bounds, the effect
// volume heard in the step it changes, saving on every way out and where Back leads.
#include "powder/GUI/SettingsMenu.h"
#include "coreengine/Audio/EffectsVolume.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameSettings.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/game/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace gui_test
{
namespace
{

// A profile that notes, when it is saved, whether the settings file was already written.
class CSaveOrderProfile final : public IUserInformation
{
public:
    void IncrementMammothCount() override {}
    void AwardAchievementOnce(int) override {}
    bool HasStunt(int) const override { return true; }
    int CountStunt(int) override { return 0; }
    void CountPod() override {}
    void CheckMilestoneAchievements() override {}
    int Save() override
    {
        ++m_nSaves;
        // Looks at the disk at the moment of saving. A file from an earlier save would count as
        // well, so a test that relies on the order removes it first.
        m_bSettingsBeforeProfile = std::filesystem::exists(gGameSettings.SettingsPath.c_str());
        return 1;
    }
    int m_nSaves = 0;
    bool m_bSettingsBeforeProfile = false;
};

// Notes the effects volume each sound starts at.
class CVolumeNotingPlayer final : public ISceneSoundPlayer
{
public:
    // Installs itself for as long as it lives and then puts the former player back, so it is meant
    // to be a local variable.
    CVolumeNotingPlayer() : m_pPrevious(SetSceneSoundPlayer(this)) {}
    ~CVolumeNotingPlayer() override { SetSceneSoundPlayer(m_pPrevious); }
    CMySound* Play(int nSoundId, float, float, bool) override
    {
        // The volume is copied when the sound starts, since it may change again before the test
        // looks.
        m_Played.push_back({nSoundId, gEffectsVolume});
        return nullptr;
    }
    void SetVolume(CMySound*, float) override {}
    float GetVolume(CMySound*) override { return 0.0f; }
    void SetPan(CMySound*, float) override {}
    bool IsFinished(CMySound*) override { return true; }
    void Stop(CMySound*) override {}
    void Release(CMySound*) override {}

    std::vector<std::pair<int, float>> m_Played;

private:
    ISceneSoundPlayer* m_pPrevious;
};

class SettingsMenuTest : public GUITest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        Menu().LoadAssets();
        Manager().m_pUserInformation = &m_Profile;
        // The settings are global. The defaults go in first because the assignment replaces the
        // path too; the path then leads into the test's own folder, where saving can be observed.
        gGameSettings = CGameSettings{};
        gGameSettings.SettingsPath = (m_World.Root() / "data" / "Settings.XML").string().c_str();
        Open(GMS_MAIN);
    }
    void TearDown() override
    {
        // The profile is a member of the test and dies with it, so the manager must not keep the
        // pointer.
        Manager().m_pUserInformation = nullptr;
        gGameSettings = CGameSettings{};
        // The volumes in use are separate from the settings; without this call the last test's
        // volume would carry over.
        ApplySettingsVolumes();
        GUITest::TearDown();
    }
    // The settings screen, entered from the state given, with its transition over.
    void Open(enGameMenuState eFrom)
    {
        // May be called repeatedly: the menu and its history are emptied first, so nothing of an
        // earlier visit decides where Back leads.
        Menu().Reset();
        Menu().m_History.RemoveAll();
        // The pause entry in the history is what tells the two origins apart; coming from the main
        // menu leaves the history empty.
        if (eFrom == GMS_PAUSE)
            Menu().PushHistory(GMS_PAUSE);
        Menu().SetState(GMS_SETTINGS, 1);
        // Runs frames until the transition is over, with a bound of 600 so that one that never
        // ends fails at the check below instead of hanging.
        for (int i = 0; i < 600 && Menu().m_bTransition; ++i)
            MenuFrame();
        Menu().m_pFrontRoot->StopVideo(0);
        Menu().m_bCursorShown = 0;
        ASSERT_NE(nullptr, Settings());
    }
    // Null when the current menu is another screen, which Open uses to check that the settings
    // screen is there.
    CSettingsMenu* Settings() const { return dynamic_cast<CSettingsMenu*>(Menu().m_pMenu); }
    void OnLine(int nLine)
    {
        // One selection index serves both the value lines and the items below them; this flag says
        // which of the two it refers to.
        Settings()->m_bInLineList = 1;
        Settings()->m_nSelection = nLine;
    }

    CSaveOrderProfile m_Profile;
    CScopedAppServices m_Services;
};

TEST_F(SettingsMenuTest, ValuesStopAtTheirBoundsFlagsToggleAndEveryRequestClicks)
{
    // The field is a pointer to member, so one loop can set and read a different setting in each
    // row.
    const struct
    {
        int line;
        std::uint32_t CGameSettings::*field;
        std::uint32_t before;
        int key;
        std::uint32_t after;
    } cases[] = {
        {CSettingsMenu::LINE_MUSIC, &CGameSettings::MusicVolume, 0, VK_LEFT, 0},
        {CSettingsMenu::LINE_MUSIC, &CGameSettings::MusicVolume, 10, VK_RIGHT, 10},
        {CSettingsMenu::LINE_MUSIC, &CGameSettings::MusicVolume, 7, VK_RIGHT, 8},
        {CSettingsMenu::LINE_EFFECTS, &CGameSettings::SFXVolume, 0, VK_LEFT, 0},
        {CSettingsMenu::LINE_EFFECTS, &CGameSettings::SFXVolume, 10, VK_RIGHT, 10},
        {CSettingsMenu::LINE_VIBRATION, &CGameSettings::Vibration, 1, VK_LEFT, 0},
        {CSettingsMenu::LINE_VIBRATION, &CGameSettings::Vibration, 0, VK_LEFT, 1},
        {CSettingsMenu::LINE_COLOR_BLIND, &CGameSettings::ColorBlind, 0, VK_RIGHT, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.line << " " << c.before << " " << c.key);
        gGameSettings.*c.field = c.before;
        OnLine(c.line);
        // The click is checked as a difference, because the count runs on over the rows. A press
        // that finds the value at its bound, such as 0 with left, must click too.
        const int clicks = m_Sounds.CountOf(191);
        PressInMenus(c.key);
        EXPECT_EQ(c.after, gGameSettings.*c.field);
        EXPECT_EQ(clicks + 1, m_Sounds.CountOf(191));
    }
    EXPECT_EQ(0, m_Profile.m_nSaves) << "changes alone are not saved";
    EXPECT_FALSE(std::filesystem::exists(gGameSettings.SettingsPath.c_str()));
}

TEST_F(SettingsMenuTest, AnEffectsChangeIsHeardInTheStepItIsMade)
{
    gGameSettings.SFXVolume = 10;
    // Starts from the full volume actually in use, not just from the setting.
    ApplySettingsVolumes();
    OnLine(CSettingsMenu::LINE_EFFECTS);
    // Created after the set-up, so the first sound it notes is the click of the press below.
    CVolumeNotingPlayer player;
    PressInMenus(VK_LEFT);
    ASSERT_FALSE(player.m_Played.empty());
    EXPECT_EQ(191, player.m_Played.front().first);
    // Left takes the setting from 10 to 9, so the click has to start at 0.9 of the default: the
    // new volume is applied before the click is played.
    EXPECT_FLOAT_EQ(0.9f * kDefaultEffectsVolume, player.m_Played.front().second);
}

TEST_F(SettingsMenuTest, EveryWayOutSavesTheProfileThenTheSettingsAndBackFollowsTheHistory)
{
    // An item of -1 means leaving with Escape; 0 to 2 are offsets from the Controls item, in the
    // order Controls, Credits, Video settings.
    const struct
    {
        const char* name;
        enGameMenuState from;
        int item;
        int to;
    } cases[] = {
        {"Back from the main menu's side", GMS_MAIN, -1, GMS_MAIN},
        {"Back from the pause menu's side", GMS_PAUSE, -1, GMS_PAUSE},
        {"Controls", GMS_MAIN, 0, GMS_CONTROLS},
        {"Credits", GMS_MAIN, 1, GMS_CREDITS},
        {"Video settings", GMS_PAUSE, 2, GMS_VIDEO_SETTINGS},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without a file on disk and with the count at 0, the order flag and the number of saves
        // speak for this row alone.
        std::filesystem::remove(gGameSettings.SettingsPath.c_str());
        m_Profile.m_nSaves = 0;
        Open(c.from);
        if (c.item < 0)
        {
            PressInMenus(VK_ESCAPE);
        }
        else
        {
            Settings()->m_bInLineList = 0;
            Settings()->m_nSelection = Settings()->ControlsItem() + c.item;
            PressInMenus(VK_RETURN);
        }
        EXPECT_EQ(c.to, Menu().m_eNextState);
        EXPECT_EQ(1, m_Profile.m_nSaves);
        EXPECT_FALSE(m_Profile.m_bSettingsBeforeProfile) << "the profile is saved first";
        EXPECT_TRUE(std::filesystem::exists(gGameSettings.SettingsPath.c_str()));
        // Back to the pause menu takes its entry out of the history, while opening a further
        // screen keeps it. Entered from the main menu there was none, so false is expected there.
        EXPECT_EQ(c.item >= 0 && c.from == GMS_PAUSE, Menu().IsInHistory(GMS_PAUSE) != 0)
            << "the screens it opens come back to it, which finds the pause menu still in the history";
    }
}

} // namespace
} // namespace gui_test
