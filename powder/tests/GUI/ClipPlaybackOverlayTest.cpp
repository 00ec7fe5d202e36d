// The clip playback overlay over a scene that plays a downloaded clip back (null device, the built
// DrobbleTV strips): the inputs that open its bar and pause the scene, the hint toggle, the right
// trigger, the presence while the bar is open, quitting, the clip's end and a drifted replay, the
// panel's timing after the intro, the player's flag beside the name, and the player's flags after a clip made
// with other talents.

#include "powder/GUI/ClipPlaybackOverlay.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/xinput/XInput.h"
#include "powder/App/GameClipLink.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/Clips/ClipEventTypes.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Clips/RecorderEvent.h"
#include "powder/GUI/CountryFlagAtlas.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUIPalette.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/GUI/MenuText.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Player/ProfileTalents.h"
#include "powder/Scene/GameScene.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/game/RecordingAppServices.h"
#include "testkit/game/ScriptedUserManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace gui_test
{
namespace
{

constexpr int kFramesPerSecond = 60;

class ClipPlaybackOverlayTest : public GUITest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        Menu().LoadAssets();
        ASSERT_NE(nullptr, Menu().m_pClipOverlay);
        ASSERT_NE(nullptr, Menu().m_pDrobbleTVBottom->m_pVideo) << "the built bar strip";
        m_pPreviousUsers = SetUserManager(&m_Users);
        Manager().m_pUserInformation = &m_Profile;
        m_Scene->m_bSharedClip = 1;
        m_Scene->m_bPlaying = 1;
        m_Scene->m_pRecorder = new CEventRecorder(1, 0);
        Manager().m_pScene = m_Scene.get();
        Manager().m_bPadInputMode = 1;
        Menu().SetState(GMS_PLAYING, 0);
        for (int i = 0; i < 300 && Menu().m_bTransition; ++i)
            MenuFrame();
        Overlay().BeginPlayback();
        m_Users.m_Presence.clear();
    }
    void TearDown() override
    {
        Manager().m_pScene = nullptr;
        m_Scene.reset();
        Manager().m_pUserInformation = nullptr;
        SetUserManager(m_pPreviousUsers);
        gGameTimers[kTimerLevelIntro].Reset();
        GUITest::TearDown();
    }
    CClipPlaybackOverlay& Overlay() const { return *Menu().m_pClipOverlay; }
    // A game update with the pad's buttons pressed in it (and the keys held), then a frame.
    void PadFrame(WORD wPressed, const std::vector<int>& keys = {})
    {
        Manager().m_MergedPad.wPressed = wPressed;
        MenuFrame(keys);
        Manager().m_MergedPad.wPressed = 0;
    }
    bool Paused() const { return m_Scene->HasPauseHolder(&Overlay()) != 0; }
    // Frames until the bar's clip has stopped moving (at most two seconds).
    void SettleBar()
    {
        for (int i = 0; i < 2 * kFramesPerSecond && Menu().m_pDrobbleTVBottom->m_bPlaying; ++i)
            MenuFrame();
        ASSERT_FALSE(Menu().m_pDrobbleTVBottom->m_bPlaying);
    }
    void OpenBar()
    {
        PadFrame(XINPUT_GAMEPAD_START);
        ASSERT_EQ(1, Overlay().m_bMenuOpen);
        SettleBar();
        MenuFrame();
    }

    CCallLog m_Log;
    CRecordingProfile m_Profile{&m_Log};
    CScopedAppServices m_Services;
    CScriptedUserManager m_Users;
    IUserManager* m_pPreviousUsers = nullptr;
    std::unique_ptr<CGameScene> m_Scene = std::make_unique<CGameScene>();
};

TEST_F(ClipPlaybackOverlayTest, EachInputOfTheBarsTableOpensItAndPausesTheReplay)
{
    struct TCase
    {
        const char* pszInput;
        WORD wPad;
        int nKey;
        bool bRightMouse;
    };
    const TCase cases[] = {
        {"pad Y", XINPUT_GAMEPAD_Y, 0, false},
        {"pad B", XINPUT_GAMEPAD_B, 0, false},
        {"pad A", XINPUT_GAMEPAD_A, 0, false},
        {"pad Back", XINPUT_GAMEPAD_BACK, 0, false},
        {"pad Start", XINPUT_GAMEPAD_START, 0, false},
        {"Escape", 0, VK_ESCAPE, false},
        {"Space", 0, VK_SPACE, false},
        {"Enter", 0, VK_RETURN, false},
        {"right mouse button", 0, 0, true},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszInput);
        ASSERT_EQ(0, Overlay().m_bMenuOpen);
        ASSERT_FALSE(Paused());
        Pointer(40, 40, false);
        Manager().OnMouse(40, 40, 0, c.bRightMouse ? 1 : 0, 0, 0);
        PadFrame(c.wPad, c.nKey ? std::vector<int>{c.nKey} : std::vector<int>{});
        Manager().OnMouse(40, 40, 0, 0, 0, 0);
        EXPECT_EQ(1, Overlay().m_bMenuOpen);
        EXPECT_TRUE(Paused()) << "the scene is held while the bar is open";
        EXPECT_EQ(1, m_Scene->IsPaused());
        EXPECT_EQ(1, Menu().IsClipPlaybackBarOpen()) << "the focus blur's clip half reads it";
        EXPECT_EQ(0, Overlay().m_bQuitRequested);
        // Closed again with B, once the bar has come in.
        SettleBar();
        MenuFrame();
        PadFrame(XINPUT_GAMEPAD_B);
        EXPECT_EQ(0, Overlay().m_bMenuOpen);
        EXPECT_FALSE(Paused());
        SettleBar();
    }
}

// In mouse mode the button under the pointer beats on the open bar: it grows for 1.4 s, shrinks back
// to its own size over the next 1.12 s and grows again; the others keep their size, and on the pad
// nothing beats.
TEST_F(ClipPlaybackOverlayTest, TheButtonUnderThePointerBeatsInMouseMode)
{
    OpenBar();
    const auto width = [this](int nButton)
    {
        float afMin[2] = {0.0f, 0.0f};
        float afMax[2] = {0.0f, 0.0f};
        Overlay().m_apButtons[nButton]->GetScreenRect(afMin, afMax);
        return afMax[0] - afMin[0];
    };
    const float fRest = width(CClipPlaybackOverlay::BUTTON_FAST_FORWARD);
    ASSERT_GT(fRest, 0.0f);
    EXPECT_FLOAT_EQ(fRest, width(CClipPlaybackOverlay::BUTTON_HINTS)) << "the pad beats nothing";

    Manager().m_bPadInputMode = 0;
    float afMin[2] = {0.0f, 0.0f};
    float afMax[2] = {0.0f, 0.0f};
    Overlay().m_apButtons[CClipPlaybackOverlay::BUTTON_HINTS]->GetScreenRect(afMin, afMax);
    Pointer(static_cast<int>((afMin[0] + afMax[0]) / 2), static_cast<int>((afMin[1] + afMax[1]) / 2), false);
    // Widths of the hovered button over 3 s, one a frame.
    std::vector<float> widths;
    for (int i = 0; i < 3 * kFramesPerSecond; ++i)
    {
        MenuFrame();
        widths.push_back(width(CClipPlaybackOverlay::BUTTON_HINTS));
        EXPECT_FLOAT_EQ(fRest, width(CClipPlaybackOverlay::BUTTON_FAST_FORWARD)) << "frame " << i;
    }
    ASSERT_EQ(CClipPlaybackOverlay::BUTTON_HINTS, Overlay().m_nSelection);
    const auto widest = std::max_element(widths.begin(), widths.end());
    const int nPeak = static_cast<int>(widest - widths.begin());
    EXPECT_NEAR(1.4 * kFramesPerSecond, nPeak, 3) << "grows for 1.4 s";
    EXPECT_NEAR(fRest * 1.14f, *widest, fRest * 0.01f) << "to 14 % over its size";
    const auto back =
        std::find_if(widths.begin() + nPeak, widths.end(), [fRest](float w) { return w <= fRest * 1.0001f; });
    ASSERT_NE(widths.end(), back) << "shrinks back to its own size";
    EXPECT_NEAR(2.52 * kFramesPerSecond, static_cast<int>(back - widths.begin()), 3);
    EXPECT_GT(widths.back(), fRest * 1.02f) << "and grows again";
    EXPECT_EQ(1, Overlay().m_bMenuOpen);
}

TEST_F(ClipPlaybackOverlayTest, XOrKeyBTogglesTheReplaysHintsWithoutOpeningTheBar)
{
    EXPECT_FALSE(AreClipButtonsHidden());
    EXPECT_STREQ("Hide\r\nButtons", Overlay().ButtonLabel(CClipPlaybackOverlay::BUTTON_HINTS));
    const int nClicks = m_Sounds.CountOf(kSoundBoxConfirm);
    PadFrame(XINPUT_GAMEPAD_X);
    EXPECT_TRUE(AreClipButtonsHidden()) << "control sprites are skipped by the sprite list";
    EXPECT_STREQ("Show\r\nButtons", Overlay().ButtonLabel(CClipPlaybackOverlay::BUTTON_HINTS));
    EXPECT_EQ(0, Overlay().m_bMenuOpen);
    EXPECT_FALSE(Paused());
    MenuFrame({'B'});
    EXPECT_FALSE(AreClipButtonsHidden());
    EXPECT_EQ(0, Overlay().m_bMenuOpen);
    EXPECT_EQ(nClicks + 2, m_Sounds.CountOf(kSoundBoxConfirm));
    // A new stage shows them again, whatever the player chose before.
    PadFrame(XINPUT_GAMEPAD_X);
    Menu().ShowClipPlaybackHint();
    EXPECT_FALSE(AreClipButtonsHidden());
}

TEST_F(ClipPlaybackOverlayTest, TheRightTriggerClosesTheOpenBarAtOnce)
{
    OpenBar();
    Manager().m_MergedPad.bRightTriggerDown = 1;
    MenuFrame();
    Manager().m_MergedPad.bRightTriggerDown = 0;
    EXPECT_EQ(0, Overlay().m_bMenuOpen);
    EXPECT_FALSE(Paused()) << "the replay runs on (fast)";
    EXPECT_EQ(0, Manager().m_bStageEndRequest);
}

TEST_F(ClipPlaybackOverlayTest, PresenceIsInMenusWhileOpenAwayAfterAnIdleMinuteAndBackOnInput)
{
    OpenBar();
    ASSERT_EQ(std::vector<int>{1}, m_Users.m_Presence) << "in the menus while the bar is open";
    Manager().m_fTotalTime += 61.0f;
    MenuFrame();
    EXPECT_EQ((std::vector<int>{1, 0}), m_Users.m_Presence) << "away after a minute without input";
    EXPECT_EQ(1, Overlay().m_bPresenceIdle);
    PadFrame(XINPUT_GAMEPAD_Y);
    MenuFrame();
    EXPECT_EQ((std::vector<int>{1, 0, 1}), m_Users.m_Presence) << "back once the player acts";
    EXPECT_EQ(1, Overlay().m_bMenuOpen) << "Y on the open bar is activity only";
    PadFrame(XINPUT_GAMEPAD_B);
    EXPECT_EQ((std::vector<int>{1, 0, 1, 2}), m_Users.m_Presence) << "watching a clip again";
}

TEST_F(ClipPlaybackOverlayTest, QuittingWhilePausedLetsTheSceneGoBeforeTheStageEnds)
{
    OpenBar();
    MenuFrame({VK_RETURN});
    EXPECT_EQ(1, Overlay().m_bQuitRequested);
    EXPECT_EQ(0, Overlay().m_bMenuOpen);
    EXPECT_FALSE(Paused()) << "the pause holder is released at once";
    EXPECT_EQ(0, Manager().m_bStageEndRequest) << "the stage ends once the bar has gone";
    bool bHeldAtEnd = false;
    for (int i = 0; i < 2 * kFramesPerSecond && !Manager().m_bStageEndRequest; ++i)
    {
        MenuFrame();
        bHeldAtEnd = Paused();
    }
    ASSERT_EQ(1, Manager().m_bStageEndRequest);
    EXPECT_FALSE(bHeldAtEnd);
    EXPECT_EQ(0, Manager().m_bStageCompleted);
    EXPECT_EQ(nullptr, m_Scene->m_pRecorder) << "the clip is done with";
    EXPECT_EQ(0, m_Scene->IsSharedClipPlayback());
    EXPECT_EQ(0, m_Scene->m_bPlaybackFailed) << "quitting is no failure";
}

TEST_F(ClipPlaybackOverlayTest, ThePanelComesInAsTheIntroEndsAndLeavesFiveSecondsLater)
{
    CGUILayer& panel = *Menu().m_pDrobbleTVTop;
    auto* pIntro = new CLevelIntro();
    pIntro->m_fDuration = 10.0f;
    m_Scene->m_pLevelIntro = pIntro;
    gGameTimers[kTimerLevelIntro].Start(0.0f, 1);
    gGameTimers[kTimerLevelIntro].SetElapsedTime(7.5f);
    MenuFrame();
    EXPECT_FALSE(panel.m_bPlaying) << "not before the intro's last two seconds";
    gGameTimers[kTimerLevelIntro].SetElapsedTime(8.5f);
    MenuFrame();
    EXPECT_TRUE(panel.m_bPlaying) << "slides in";
    EXPECT_EQ(1, Overlay().m_bPanelShown);
    int nFramesIn = 0;
    for (; nFramesIn < 10 * kFramesPerSecond && !Overlay().m_bPanelLeaving; ++nFramesIn)
        MenuFrame();
    EXPECT_GT(Overlay().m_fPanelAlpha, 0.9f) << "fully in until it leaves";
    EXPECT_NEAR(5.0f, Overlay().m_fPanelTime, 0.05f);
    EXPECT_GT(nFramesIn, 5 * kFramesPerSecond) << "five seconds fully in, after its slide";
    EXPECT_LT(nFramesIn, 7 * kFramesPerSecond);
    for (int i = 0; i < 2 * kFramesPerSecond && (panel.m_bPlaying || panel.m_bHalted); ++i)
        MenuFrame();
    EXPECT_FALSE(panel.m_bPlaying || panel.m_bHalted) << "gone";
    EXPECT_FLOAT_EQ(0.0f, Overlay().m_fPanelAlpha);
    gGameTimers[kTimerLevelIntro].SetElapsedTime(9.0f);
    MenuFrame();
    EXPECT_FALSE(panel.m_bPlaying) << "once per playback";
}

TEST_F(ClipPlaybackOverlayTest, DrawsNothingWhileClosedAndTheBarWithFourLitLabelsWhileOpen)
{
    Menu().m_SharedText = "Rival";
    BeginFrame();
    Overlay().Render();
    EndFrame();
    EXPECT_EQ(0, DrawCount()) << "closed and faded out, the panel not yet in";
    OpenBar();
    BeginFrame();
    Overlay().Render();
    EndFrame();
    // The panel and the bar, the four button icons and their four labels; the panel's texts are still
    // faded out (ink without alpha draws nothing).
    EXPECT_FLOAT_EQ(0.0f, Overlay().m_fPanelAlpha);
    EXPECT_GE(DrawCount(), 2 + 4 + 4);
    const CTextObject& text = *Menu().m_pLabelText;
    EXPECT_STREQ("Quit\nPlayback", text.GetText().c_str()) << "the labels come last";
    EXPECT_FLOAT_EQ(1.0f, Overlay().m_fBarFadeIn * Overlay().m_fBarFadeOut) << "fully in";
    EXPECT_FLOAT_EQ(-0.59f, text.m_vPosition.y);
    // Closed, the bar fades out within half a second and is no longer drawn once it has left.
    PadFrame(XINPUT_GAMEPAD_B);
    for (int i = 0; i <= kFramesPerSecond / 2; ++i)
        MenuFrame();
    EXPECT_EQ(0.0f, Overlay().m_fBarFadeOut);
    SettleBar();
    BeginFrame();
    Overlay().Render();
    EndFrame();
    EXPECT_LE(DrawCount(), 1 + 4) << "at most the leaving panel and its texts";
}

// With the bar closed, the replay ends by itself once it has taken the clip's last event.
TEST_F(ClipPlaybackOverlayTest, TheClipsEndEndsThePlaybackByItself)
{
    for (std::uint32_t dwFrame : {20u, 40u})
    {
        CRecorderEvent event(CLIP_EVENT_LAUNCH, 0u, 0u);
        event.SetWord(CRecorderEvent::kWordFrame, dwFrame);
        m_Scene->m_pRecorder->m_Events.Add(event);
    }
    struct TCase
    {
        std::uint32_t nCursor;
        int bEnded;
    };
    const TCase cases[] = {{0, 0}, {1, 0}, {2, 1}};
    for (const TCase& c : cases)
    {
        m_Scene->m_pRecorder->m_nCursor = c.nCursor;
        MenuFrame();
        EXPECT_EQ(c.bEnded, Manager().m_bStageEndRequest) << "cursor " << c.nCursor;
    }
    EXPECT_EQ(0, Manager().m_bStageCompleted) << "a watched clip completes nothing";
    EXPECT_EQ(nullptr, m_Scene->m_pRecorder) << "the clip is done with";
    EXPECT_EQ(0, m_Scene->m_bPlaybackFailed) << "a clip played to its end did not fail";
}

// A replay that no longer follows its recording stops where it is, and the scene keeps that it failed
// for the screen the player goes back to.
TEST_F(ClipPlaybackOverlayTest, ADriftedReplayEndsThePlaybackAndTheSceneKeepsItsFailure)
{
    for (std::uint32_t dwFrame : {20u, 40u})
    {
        CRecorderEvent event(CLIP_EVENT_LAUNCH, 0u, 0u);
        event.SetWord(CRecorderEvent::kWordFrame, dwFrame);
        m_Scene->m_pRecorder->m_Events.Add(event);
    }
    m_Scene->m_pRecorder->m_nCursor = 1;
    MenuFrame();
    ASSERT_EQ(0, Manager().m_bStageEndRequest) << "half-way through a clip that still follows";
    m_Scene->m_pRecorder->m_bDesync = 1;
    MenuFrame();
    EXPECT_EQ(1, Manager().m_bStageEndRequest);
    EXPECT_EQ(0, Manager().m_bStageCompleted);
    EXPECT_EQ(nullptr, m_Scene->m_pRecorder);
    EXPECT_EQ(1, m_Scene->m_bPlaybackFailed);
}

// The panel shows the watched player's country flag just right of the name, fading with the panel.
TEST_F(ClipPlaybackOverlayTest, ThePanelShowsThePlayersFlagBesideTheName)
{
    Menu().m_SharedText = "Rival";
    Menu().m_WatchedClip.nColumn3 = MakeCountryID('d', 'e');
    Overlay().BeginPlayback();
    CGUILayer* pFlag = Overlay().m_pFlag;
    ASSERT_NE(nullptr, pFlag);
    ASSERT_NE(nullptr, pFlag->m_pTexture) << "the atlas built from the sample flags";
    const CCountryFlagAtlas& atlas = *GetCountryFlagAtlas();
    ASSERT_NE(0, atlas.FindCell(MakeCountryID('d', 'e'))) << "a known country, not the unknown cell";
    auto* pIntro = new CLevelIntro();
    pIntro->m_fDuration = 10.0f;
    m_Scene->m_pLevelIntro = pIntro;
    gGameTimers[kTimerLevelIntro].Start(0.0f, 1);
    gGameTimers[kTimerLevelIntro].SetElapsedTime(8.5f);
    for (int i = 0; i < 4 * kFramesPerSecond && Overlay().m_fPanelAlpha < 0.5f; ++i)
        MenuFrame();
    std::vector<TMenuTextRecord> texts;
    RecordMenuTextsInto(&texts);
    BeginFrame();
    Overlay().Render();
    EndFrame();
    RecordMenuTextsInto(nullptr);
    ASSERT_FALSE(texts.empty());
    ASSERT_EQ("Rival", texts.front().text) << "the name comes first";
    ASSERT_GT(Overlay().m_fPanelAlpha, 0.0f);
    // The name's width in reference pixels, measured as the panel draws it.
    BeginFrame();
    const float fNameWidth = DrawMenuTextAtPixel(*Menu().m_pLabelText, String("Rival"), 325, 69,
                                                 kMenuTextLeft, 0.0007f, 0xFFFFFFFFu);
    EndFrame();
    ASSERT_GT(fNameWidth, 10.0f);
    const D3DXVECTOR3 vExpected = ReferencePoint(static_cast<int>(fNameWidth) + 355, 69);
    const float fPixel = 2.0f / 1280.0f;
    EXPECT_NEAR(vExpected.x, pFlag->m_vPosition.x, 2.0f * fPixel) << "centred at the name's width + 355";
    EXPECT_NEAR(vExpected.y, pFlag->m_vPosition.y, 2.0f * fPixel);
    EXPECT_EQ(WithAlphaFactor(0x00FFFFFFu, Overlay().m_fPanelAlpha), pFlag->GetColor())
        << "the flag fades with the panel";
}

// A downloaded clip carries its player's flags, here with values other than 0 and 1: they answer while
// it plays, and the player's own answer again once the playback has ended; the profile is never
// written.
TEST_F(ClipPlaybackOverlayTest, AfterAClipMadeWithATalentThePlayersOwnFlagsAnswerAgain)
{
    CGameClipLink link;
    m_Log.Clear();
    ASSERT_EQ(0, ProfileHasTalent(9));
    m_Scene->m_pRecorder->m_HasTalent[9] = 7;
    m_Scene->m_pRecorder->m_HasStunt[2] = 7;
    m_Scene->m_pRecorder->StartPlayback();
    EXPECT_EQ(1, ProfileHasTalent(9)) << "the clip's answer during its playback";
    OpenBar();
    MenuFrame({VK_RETURN});
    for (int i = 0; i < 2 * kFramesPerSecond && !Manager().m_bStageEndRequest; ++i)
        MenuFrame();
    ASSERT_EQ(1, Manager().m_bStageEndRequest);
    EXPECT_EQ(0, ProfileHasTalent(9)) << "the player's own answer";
    EXPECT_FALSE(link.AreClipFlagsIn());
    EXPECT_EQ(0, m_Profile.HasTalent(9));
    for (const std::string& call : m_Log.Calls())
        EXPECT_EQ(std::string::npos, call.find("Save")) << "the profile is never written";
}

} // namespace
} // namespace gui_test
