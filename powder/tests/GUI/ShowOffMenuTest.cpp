// The show-off area over the menu manager on the null device with a profile made in memory: the
// greyed icons, the intro's timing (icons, marker, sounds, idle), the marker's place for empty, half
// and full progress, the achievement count from the online side, the achievements page opened without
// leaving, and Back to the pause menu (its event selected again) or to the main menu.

#include "powder/GUI/ShowOffMenu.h"

#include "platform/steam/LocalServiceAccess.h"
#include "platform/steam/LocalServiceConfig.h"
#include "platform/steam/SteamAPI.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/GameTimer.h"
#include "powder/App/UserInfo.h"
#include "powder/App/UserManager.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/RankBar.h"
#include "powder/Online/SteamFunctions.h"
#include "powder/tests/GUI/GUIFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace gui_test
{
namespace
{

// Answers the achievement count only.
class CAchievementCounts final : public IUserManager
{
public:
    // Two different figures, so that a test which swapped achieved and total would fail:
    // ShowOffMenuTest expects 5 as nAchieved and 23 as nAchievements.
    void GetAchievementCounts(std::uint32_t* pAchieved, std::uint32_t* pTotal) override
    {
        *pAchieved = 5;
        *pTotal = 23;
    }
};

// Puts its own profile and user manager in place of the manager's for one test. Both replacements
// are members of the fixture, so the earlier pointers have to be back before the fixture is
// destroyed. The tests then drive the screen frame by frame through MenuFrame and read its layers,
// timers and the recorded sounds.
class ShowOffMenuTest : public GUITest
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside the base SetUp leaves just that function; the macro also ends
        // this one, so nothing below runs on a world that was not set up.
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        Menu().LoadAssets();
        // Open reads m_bPlaying through this pointer, so a missing front root has to end the test
        // here.
        ASSERT_NE(nullptr, Menu().m_pFrontRoot);
        m_pPreviousProfile = Manager().m_pUserInformation;
        Manager().m_pUserInformation = &m_Profile;
        m_pPreviousUsers = SetUserManager(&m_Users);
        Menu().m_bCursorShown = 0;
    }
    void TearDown() override
    {
        // Undone before the base TearDown, while m_Users and m_Profile still exist.
        SetUserManager(m_pPreviousUsers);
        Manager().m_pUserInformation = m_pPreviousProfile;
        // The list lets go of the theme before it is deleted, so the base TearDown never meets a
        // dangling pointer in it. In tests that build no theme m_pTheme is null and the delete
        // does nothing.
        Manager().m_Themes.RemoveAll();
        delete m_pTheme;
        GUITest::TearDown();
    }
    // A theme of one stage of the given levels (1: complete), its stars and trophies.
    void ProfileTheme(const std::vector<int>& complete, std::uint32_t nStars, std::uint32_t nTrophiesWon)
    {
        // Each level offers 3 stars and 2 trophies. With {1, 0}, 2 and 1 that makes 6 stars and 4
        // trophies possible, 1 of 2 events complete and 1 trophy won.
        auto pTheme = std::make_unique<CUserThemePerformance>();
        auto pStage = std::make_unique<CUserStagePerformance>();
        for (int bComplete : complete)
        {
            auto pLevel = std::make_unique<CUserLevelPerformance>();
            pLevel->Complete = bComplete;
            pStage->m_Levels.push_back(std::move(pLevel));
        }
        pTheme->m_Stages.push_back(std::move(pStage));
        const auto nLevels = static_cast<std::uint32_t>(complete.size());
        pTheme->StarsPossible = 3 * nLevels;
        pTheme->TrophiesPossible = 2 * nLevels;
        pTheme->TrophiesWon = nTrophiesWon;
        // The stars are entered as levels holding one star each, so nStars is both the number of
        // such levels and the number of stars earned.
        pTheme->NumLevelsWith1Star = nStars;
        m_Profile.Themes.push_back(std::move(pTheme));
    }
    // The screen once the transition into it has ended; with bInput also once the front root's travel
    // has ended, so that the screen takes input.
    CShowOffMenu* Open(bool bInput = false)
    {
        Menu().SetState(GMS_SHOW_OFF, 0);
        const auto busy = [&]
        {
            // The state is tested next to the transition flag, so the wait can't end on a frame
            // where no transition runs but the screen is not there yet.
            return Menu().m_bTransition || Menu().m_eState != GMS_SHOW_OFF ||
                   (bInput && Menu().m_pFrontRoot->m_bPlaying);
        };
        // The limit of 900 frames, 15 seconds at 60 frames a second, ends the wait if the
        // transition never does; the callers' null check then reports a screen that didn't arrive.
        for (int i = 0; i < 900 && busy(); ++i)
            MenuFrame();
        return Screen();
    }
    // Null when another menu is current, which is why the tests assert on the pointer before they
    // use it.
    CShowOffMenu* Screen() const { return dynamic_cast<CShowOffMenu*>(Menu().m_pMenu); }
    static float IntroTime() { return gGameTimers[kTimerShowOffMenu2].GetElapsedTime(); }
    // The layer's centre on the reference screen.
    static float PixelX(const CGUILayer& layer) { return (layer.m_vPosition.x * 0.5f + 0.5f) * 1280.0f; }

    CUserInformation m_Profile;
    CAchievementCounts m_Users;
    IUserInformation* m_pPreviousProfile = nullptr;
    IUserManager* m_pPreviousUsers = nullptr;
    // Set by the Back test alone and owned by the fixture: TearDown deletes it after the manager's
    // list has dropped it.
    CGameTheme* m_pTheme = nullptr;
};

TEST_F(ShowOffMenuTest, NeverPerformedStuntsAreGreyAndTheIntroKeepsItsTimes)
{
    // Stunt types count from 1 and icons from 0, so icon n shows type n + 1: type 2 with its count
    // of 0 is icon 1, the one expected to be grey.
    for (int nType = 1; nType <= 9; ++nType)
        m_Profile.StuntCount[nType] = nType == 2 ? 0u : 4u;
    // (2 stars + 10 x 1 event + 1 trophy) of (6 + 10 x 2 + 4): 13 / 30.
    ProfileTheme({1, 0}, 2, 1);
    CShowOffMenu* pScreen = Open();
    ASSERT_NE(nullptr, pScreen);
    EXPECT_EQ(1.0f, pScreen->GetStuntIcon(1)->m_fGrey) << "the second icon is stunt type 2, never performed";
    for (int i : {0, 2, 8})
        EXPECT_EQ(0.0f, pScreen->GetStuntIcon(i)->m_fGrey) << "icon " << i;
    // The achievements icon is the last item layer, after the stunt icons, so its index is the
    // size less one.
    EXPECT_EQ(pScreen->m_ItemLayers.GetSize() - 1, pScreen->m_nSelection) << "the achievements icon first";
    // Without a rank bar the expression yields 1 and the check passes; the layout is tested just
    // when there is a bar.
    EXPECT_EQ(1, Menu().m_pRankBar ? Menu().m_pRankBar->GetLayout() : 1) << "the rank bar's show-off layout";
    EXPECT_EQ(5u, pScreen->GetFigures().nAchieved) << "from the online side";
    EXPECT_EQ(23u, pScreen->GetFigures().nAchievements);
    // Opening already ran the intro's clock for some frames. Below one second no icon has popped
    // yet, so restarting the clock loses none of the events measured below.
    ASSERT_LT(IntroTime(), 1.0f) << "the transition outlasted the icons' start";
    // The intro from its start again, as the opening's first update starts it.
    gGameTimers[kTimerShowOffMenu2].Reset();
    // The loop takes the first frame on which this timer is started as the beginning of the idle
    // phase, so it has to be stopped here.
    gGameTimers[kTimerPauseMenu].Reset();

    // Zero stands for an icon not seen yet, which can't clash with a real time since the first
    // icon starts at 1.0. The other times use -1 for the same purpose.
    float afPopped[CShowOffMenu::kStuntIcons] = {};
    float fMarkerFrom = -1.0f;
    float fIdleFrom = -1.0f;
    float fHomeSound = -1.0f;
    int nHomeSounds = 0;
    std::vector<int> iconSounds;
    // 300 frames are 5 seconds, enough to pass the last measured event, the idle start at 3.675.
    for (int i = 0; i < 300; ++i)
    {
        // Emptied before every frame, so that a sound found after it was played in that frame and
        // can be given that frame's time.
        m_Sounds.Clear();
        MenuFrame();
        const float t = IntroTime();
        for (int n = 0; n < CShowOffMenu::kStuntIcons; ++n)
        {
            // Keeps the first frame on which the icon animates; later frames of the same animation
            // leave the time alone.
            if (afPopped[n] == 0.0f && pScreen->GetStuntIcon(n)->m_bAnimating)
                afPopped[n] = t;
        }
        if (fMarkerFrom < 0.0f && pScreen->GetMarker()->m_bAnimating)
            fMarkerFrom = t;
        if (fIdleFrom < 0.0f && gGameTimers[kTimerPauseMenu].IsStarted())
            fIdleFrom = t;
        if (m_Sounds.CountOf(27) > 0)
        {
            ++nHomeSounds;
            fHomeSound = t;
        }
        // The sounds are collected frame by frame, so the vector ends up in the order they were
        // heard, and a repeat in a later frame would lengthen it and fail the comparison.
        for (int nSound : {46, 174})
        {
            if (m_Sounds.CountOf(nSound) > 0)
                iconSounds.push_back(nSound);
        }
    }
    // A start is noticed on the first frame at or after its time, so it can be read up to one
    // frame late; the extra 0.001 covers rounding.
    const float kFrame = 1.0f / 60.0f + 0.001f;
    // The icons follow one another by 0.075 s: icon 0 at 1.0, icon 8 at 1.6. The marker at 1.675
    // is one more such step after the last icon.
    for (int n = 0; n < CShowOffMenu::kStuntIcons; ++n)
        EXPECT_NEAR(1.0f + 0.075f * static_cast<float>(n), afPopped[n], kFrame) << "icon " << n;
    EXPECT_EQ((std::vector<int>{46, 174}), iconSounds) << "at the second and the sixth icon";
    EXPECT_NEAR(1.675f, fMarkerFrom, kFrame);
    EXPECT_EQ(1, nHomeSounds) << "sound 27 once";
    // The sound comes 1.33 s after the marker starts, at 3.005, and the idle phase 2 s after that
    // same start, at 3.675.
    EXPECT_NEAR(1.675f + 1.33f, fHomeSound, kFrame);
    EXPECT_NEAR(3.675f, fIdleFrom, kFrame);
    const CGUILayer& icon = *pScreen->GetStuntIcon(4);
    // Icon 4 stands at 294 + 4 x 84 = 630. The height below is computed with a minus sign because
    // the layers' y grows upwards while the pixel rows of the reference screen grow downwards.
    EXPECT_NEAR(294.0f + 4 * 84.0f, PixelX(icon), 1.0f);
    EXPECT_NEAR(336.0f, (0.5f - icon.m_vPosition.y * 0.5f) * 720.0f, 1.0f);
    EXPECT_NEAR(0.475f, icon.m_fScale, 0.001f);
    // The bar runs from 310 to 970, 660 pixels: 13/30 of it is 286, so the marker rests at 596.
    EXPECT_NEAR(310.0f + 660.0f * 13.0f / 30.0f, PixelX(*pScreen->GetMarker()), 1.0f);
}

TEST_F(ShowOffMenuTest, TheMarkerStopsWhereTheProgressSaysAndNothingPossibleIsNoProgress)
{
    struct TCase
    {
        const char* pszWhat;
        TShowOffFigures figures;
        int nMarkerX;
    };
    // All 30 of 30 points: 6 stars, 2 events at 10 each and 4 trophies, which puts the marker at
    // the bar's end, 970.
    TShowOffFigures everything;
    everything.nEventsCompleted = everything.nEvents = 2;
    everything.nStarsEarned = everything.nStarsPossible = 6;
    everything.nTrophiesWon = everything.nTrophiesPossible = 4;
    // Copied from the full figures, so what is possible stays at 30 and just what was won is zero.
    // This tells 0 of 30 apart from the empty profile's 0 of 0.
    TShowOffFigures nothingWon = everything;
    nothingWon.nEventsCompleted = nothingWon.nStarsEarned = nothingWon.nTrophiesWon = 0;
    // 3 stars, 1 event at 10 and 2 trophies give 15 of 30, so the marker stands at 310 + 330 =
    // 640.
    TShowOffFigures half = everything;
    half.nEventsCompleted = 1;
    half.nStarsEarned = 3;
    half.nTrophiesWon = 2;
    const TCase cases[] = {
        {"an empty profile: nothing possible", TShowOffFigures{}, 310},
        {"nothing won yet", nothingWon, 310},
        {"everything won", everything, 970},
        {"half", half, 640},
    };
    for (const TCase& c : cases)
    {
        // The empty figures divide 0 by 0 unless that is caught. The NaN check comes first because
        // a NaN has no defined conversion to the marker's integer position.
        const float fProgress = c.figures.Progress();
        EXPECT_FALSE(std::isnan(fProgress)) << c.pszWhat;
        EXPECT_EQ(c.nMarkerX, ShowOffMarkerX(fProgress)) << c.pszWhat;
    }
    EXPECT_EQ(0u, WholePercent(0, 0)) << "a total of 0 shows 0%";
    // A third is 33.3 percent, and the fraction is dropped.
    EXPECT_EQ(33u, WholePercent(1, 3));
    // 4000000000 fits in 32 bits, but a hundred times that doesn't, so the multiplication needs a
    // wider type.
    EXPECT_EQ(100u, WholePercent(4000000000u, 4000000000u)) << "no overflow on the way";

    // The screen over an empty profile: the marker stays at the bar's start.
    CShowOffMenu* pScreen = Open();
    ASSERT_NE(nullptr, pScreen);
    EXPECT_EQ(0.0f, pScreen->GetProgress());
    // 200 frames are 3.3 seconds, past the end of the marker's travel at about 3.0, so the
    // position read below is the resting one.
    for (int i = 0; i < 200; ++i)
        MenuFrame();
    EXPECT_NEAR(310.0f, PixelX(*pScreen->GetMarker()), 1.0f);
}

TEST_F(ShowOffMenuTest, TheAchievementsIconOpensTheServicePageWithoutLeaving)
{
    TLocalServiceConfig config;
    const auto online = m_World.Root() / "online";
    config.root = online.string();
    // Keeps the service's database off the disk, so no achievement state is carried from one run
    // to the next.
    config.bInMemoryDatabase = true;
    config.nLatency = 2;
    SetLocalServiceConfig(&config);
    ASSERT_EQ(1, SteamInitialize()) << GetLocalServiceProblem();
    // Waits for the front root's travel too; before its end the screen would ignore the Enter key
    // pressed below.
    CShowOffMenu* pScreen = Open(true);
    ASSERT_NE(nullptr, pScreen);
    for (int i = 0; i < 30; ++i)
        MenuFrame();
    // Delivers what the start-up left pending. With the overlay then asserted closed, an overlay
    // seen later can only come from the key press.
    SteamAPI_RunCallbacks();
    ASSERT_EQ(0, SteamIsOverlayActive());
    pScreen->m_nSelection = pScreen->m_ItemLayers.GetSize() - 1;
    PressInMenus(VK_RETURN);
    bool bOpened = false;
    // The page opens through a callback and not within the key press, so the callbacks are run
    // several times, six at most, until the overlay reports itself active.
    for (int i = 0; i < 6 && !bOpened; ++i)
    {
        SteamAPI_RunCallbacks();
        bOpened = SteamIsOverlayActive() != 0;
    }
    EXPECT_TRUE(bOpened) << "the achievements page opened";
    // Current and next state both unchanged mean that no transition has begun, and the same screen
    // pointer below means that the menu wasn't rebuilt either.
    EXPECT_EQ(GMS_SHOW_OFF, Menu().m_eState);
    EXPECT_EQ(GMS_SHOW_OFF, Menu().m_eNextState);
    EXPECT_EQ(pScreen, Screen());
    // The service stops before its configuration is withdrawn, the reverse of the order in which
    // they were set up.
    SteamShutdown();
    SetLocalServiceConfig(nullptr);
}

TEST_F(ShowOffMenuTest, BackReturnsToThePauseMenuWithItsEventElseToTheMainMenu)
{
    m_pTheme = new CGameTheme(String("Part"));
    const String nowhere = (m_World.Root() / "no-worlds/").string().c_str();
    auto* pStage = new CGameStage(m_pTheme, String("Stage"), nowhere);
    // Three events make index 2 valid. Event 0 is selected further down, so a current event of 2
    // after Back can only have come from m_nReturnEvent.
    for (int e = 0; e < 3; ++e)
        pStage->m_Events.Add(new CGameLevelData());
    m_pTheme->m_Stages.Add(pStage);
    Manager().m_Themes.Add(m_pTheme);
    Manager().SelectTheme(0);
    Manager().SelectStage(0);
    Manager().SelectEvent(0);

    // From the main menu: the history empties.
    Menu().PushHistory(GMS_MAIN);
    ASSERT_NE(nullptr, Open());
    // With GMS_MAIN as the sole entry in the history, Back takes it and leaves the history empty.
    // This way out plays sound 167, the one to the pause menu 165.
    PressInMenus(VK_ESCAPE);
    EXPECT_EQ(GMS_MAIN, Menu().m_eNextState);
    EXPECT_TRUE(Menu().IsHistoryEmpty());
    EXPECT_EQ(1, m_Sounds.CountOf(167));

    // From the pause menu: its event again.
    Menu().PushHistory(GMS_MAIN);
    Menu().PushHistory(GMS_PAUSE);
    Menu().m_nReturnTheme = 0;
    Menu().m_nReturnStage = 0;
    Menu().m_nReturnEvent = 2;
    ASSERT_NE(nullptr, Open());
    // Drops the sounds of the first half, so that the count of 165 belongs to the second Back.
    m_Sounds.Clear();
    PressInMenus(VK_ESCAPE);
    EXPECT_EQ(GMS_PAUSE, Menu().m_eNextState);
    EXPECT_EQ(2, Manager().m_nCurrentEvent);
    EXPECT_FALSE(Menu().IsInHistory(GMS_PAUSE)) << "the pause menu's entry is taken";
    EXPECT_EQ(1, m_Sounds.CountOf(165));
    // Moves on to the main menu and runs a frame while the theme is still in the manager; TearDown
    // deletes it afterwards.
    Menu().SetState(GMS_MAIN, 0);
    MenuFrame();
}

} // namespace
} // namespace gui_test
