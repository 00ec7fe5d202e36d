/*
 * Runs the main menu, whose six buttons are video layers under the menus' front root. Open builds
 * them hidden and resets the main menu timer; the timer starts only when the menu has become
 * visible, and it then paces the buttons' appearance. Each Update brings in buttons, keeps the
 * music going, handles either a chosen button or a message box answer, and finally animates the
 * highlight. Choices that stay on this screen clear m_bAccepted, which Update returns.
 */
#include "powder/GUI/GUIFirstMenu.h"

#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "platform/shell/ShellExecute.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserManager.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Scene/SceneSounds.h"

#ifndef RE_WEB_PAGE_ADDRESS
#define RE_WEB_PAGE_ADDRESS "https://example.org/rozar-ezadeviz"
#endif

namespace
{

constexpr int kSoundWhoosh = 46;
constexpr int kSoundMainToOneScreen = 157;
constexpr int kSoundMainToTwoScreens = 166;
constexpr int kExitAnswerBoxButtons = MSGBTN_YES | MSGBTN_NO;
constexpr float kButtonDelay = 0.1f;
constexpr float kAnimationSettled = 2.0f;
// Frames 0-50 are the appear animation, 50-70 the highlight loop, 85 to the end the return to rest.
constexpr unsigned kButtonMarkers[] = {30, 50, 70, 85};
// These are positions in kButtonMarkers, not frames: 1 is frame 50 and 3 is frame 85. Reordering
// the markers means changing these too.
constexpr unsigned kAppearEndMarker = 1;
constexpr unsigned kHighlightStartMarker = 1;
constexpr unsigned kRestStartMarker = 3;

struct TButtonLook
{
    const char* pszVideo;
    int nX;
    int nY;
    // Own hit rectangle: width and height factors, shifts; factor 0 keeps the menu's default.
    float fWidth;
    float fHeight;
    float fShiftX;
    float fShiftY;
};
constexpr TButtonLook kButtons[CGUIFirstMenu::kButtonCount] = {
    {"MainMenu/Play.BIK", 482, 331, 0.75f, 0.85f, 0.0f, 0.1f},
    {"MainMenu/Drobble_TV.BIK", 798, 331, 1.0f, 0.85f, 0.0f, 0.1f},
    {"MainMenu/ShowOff.BIK", 368, 571, 0.85f, 0.85f, 0.0f, 0.0f},
    {"MainMenu/Options.BIK", 760, 571, 0.0f, 0.0f, 0.0f, 0.0f},
    {"MainMenu/Facebook.BIK", 848, 571, 0.0f, 0.0f, 0.0f, 0.0f},
    {"MainMenu/Exit.BIK", 936, 571, 0.0f, 0.0f, 0.0f, 0.0f},
};
// Used for the buttons whose own factors in the table are 0.
constexpr float kDefaultHitFactor = 0.7f;

CGameManager* Manager()
{
    return gGlobalGameManager;
}

void Sound(int nSound)
{
    PlaySceneSound(nSound, 1.0f, 1.0f);
}

void SetMusicTargets(float fLevel, float fLevelRate, float fMenu, float fMenuRate, float fPitchRate)
{
    if (IGameAudio* pAudio = GetGameAudio())
    {
        pAudio->SetLevelMusicTarget(fLevel, fLevelRate, 1.0f, fPitchRate);
        pAudio->SetMenuMusicTarget(fMenu, fMenuRate, 1.0f, fPitchRate);
    }
}

void PlayAppear(CGUILayer* pButton)
{
    if (!pButton)
        return;
    pButton->Show();
    pButton->PlayVideo(0, 0);
    // Halts the video at frame 50, where the highlight loop begins.
    pButton->SetVideoSegmentEnd(kAppearEndMarker, 0);
}

// The front root's travel to another view, which carries the change of state.
void TravelFront(CGUILayer* pFront, unsigned nSegment, unsigned nEndMarker)
{
    // The callers have already set the new state, so without a front root only the travel is
    // missing.
    if (!pFront)
        return;
    pFront->PlayVideoSegment(nSegment, 0);
    pFront->SetVideoSegmentEnd(nEndMarker, 0);
    pFront->PlayToNextMarker(0);
}

void PlayFromMarker(CGUILayer* pButton, unsigned nMarker)
{
    // The button is not checked for null here; the caller has to do it.
    pButton->PlayVideoSegment(nMarker, 0);
    pButton->PlayToNextMarker(0);
}

} // namespace

const char* CGUIFirstMenu::WebPageAddress()
{
    return RE_WEB_PAGE_ADDRESS;
}

CGUIFirstMenu::~CGUIFirstMenu()
{
    ReleaseTextureHandle(&m_pRedStripTexture);
}

void CGUIFirstMenu::Open()
{
    GameMenu* pMenu = GetGameMenu();
    SetMusicTargets(0.0f, 2.0f, 1.0f, 2.0f, 2.5f);
    // An unstarted timer makes AnimateButtonsIn wait for the menu to show and keeps AnimateButtons
    // idle.
    gGameTimers[kTimerMainMenu].Reset();
    Initialize(u"Main Menu");
    // The other navigation modes are cleared so that spatial selection stands alone.
    m_dwFlags &= ~(MENUF_GRID_2X2 | MENUF_GRID_2X3 | MENUF_HORIZONTAL | MENUF_VERTICAL | MENUF_NO_SELECTION);
    m_dwFlags |= MENUF_SPATIAL;
    m_vLineOrigin[0] = m_vLineOrigin[1] = 0.0f;
    m_fTextScale = 0.0f;
    m_fLineSpacing = 0.0f;
    m_vScreenScale[0] = m_vScreenScale[1] = kDefaultHitFactor;
    m_vScreenOffset[0] = m_vScreenOffset[1] = 0.0f;
    m_pRoot = pMenu ? pMenu->m_pFrontRoot : nullptr;
    // A question left open on an earlier visit must not claim the next answer.
    m_bAskingToExit = 0;
    BuildStrip(m_pRoot);
    BuildButtons(m_pRoot);
    m_nSelection = 0;
    Show();
}

void CGUIFirstMenu::BuildStrip(CGUILayer* pRoot)
{
    CGameManager* pManager = Manager();
    // Loaded once and kept for later openings; the destructor releases it.
    if (!m_pRedStripTexture && pManager)
        pManager->LoadGUITexture("MainMenu/First_Red_Strip.DDS", &m_pRedStripTexture, 1);
    m_pStrip = CGUILayer::Create();
    if (!m_pStrip)
        return;
    m_pStrip->SetTexture(m_pRedStripTexture);
    m_pStrip->SetPixelCentre(640, 571, 1.0f);
    if (GameMenu* pMenu = GetGameMenu())
        m_pStrip->SetMask(pMenu->GetTexture(GUITEX_ONE_MAIN_MONITOR_MATTE), pRoot);
    m_pStrip->Hide();
    if (pRoot)
        pRoot->AddChild(m_pStrip);
    m_OwnedLayers.Add(m_pStrip);
}

void CGUIFirstMenu::BuildButtons(CGUILayer* pRoot)
{
    for (int i = 0; i < kButtonCount; ++i)
    {
        const TButtonLook& look = kButtons[i];
        CGUILayer* pButton = CGUILayer::Create();
        m_apButtons[i] = pButton;
        if (!pButton)
            continue;
        pButton->SetVideo(look.pszVideo);
        for (unsigned marker : kButtonMarkers)
            pButton->AddVideoMarker(marker, 0);
        pButton->SetPixelCentre(look.nX, look.nY, 1.0f);
        // Play, for example, gets 0.75 by 0.85 with a shift of 0.1 down the second axis, while
        // Options keeps the menu's default.
        if (look.fWidth > 0.0f)
        {
            pButton->m_bOwnScreenScale = 1;
            pButton->m_vScreenScale[0] = look.fWidth;
            pButton->m_vScreenScale[1] = look.fHeight;
            pButton->m_vScreenOffset[0] = look.fShiftX;
            pButton->m_vScreenOffset[1] = look.fShiftY;
        }
        // Stays hidden until PlayAppear shows it, or all buttons would stand there before their
        // animation.
        pButton->Hide();
        if (pRoot)
            pRoot->AddChild(pButton);
        m_OwnedLayers.Add(pButton);
        // Items go in table order because ChosenButton and AnimateButtons use the selection as an
        // index into the buttons.
        m_ItemLayers.Add(pButton);
    }
}

void CGUIFirstMenu::AnimateButtonsIn()
{
    GameMenu* pMenu = GetGameMenu();
    CGameTimer& timer = gGameTimers[kTimerMainMenu];
    if (!timer.IsStarted())
    {
        // Waits until the transition is over and the menu has some opacity, so the appear
        // animation is not spent unseen.
        if (!pMenu || pMenu->m_bTransition || pMenu->m_fGUIAlpha <= 1e-6f)
            return;
        timer.Start(0.0f, 1);
        if (m_pStrip)
            m_pStrip->Show();
        PlayAppear(m_apButtons[BUTTON_PLAY]);
        PlayAppear(m_apButtons[BUTTON_DROBBLE_TV]);
        Sound(kSoundWhoosh);
        return;
    }
    for (int i = BUTTON_SHOW_OFF; i < kButtonCount; ++i)
    {
        // Index 2 starts at 0.1 s and index 5 at 0.4 s. HasPassed must hold for a single step
        // only, since each PlayAppear starts the video again.
        if (timer.HasPassed(kButtonDelay * static_cast<float>(i - 1)))
            PlayAppear(m_apButtons[i]);
    }
}

void CGUIFirstMenu::KeepMenuMusicGoing()
{
    CGameManager* pManager = Manager();
    IGameAudio* pAudio = GetGameAudio();
    // Called in every Update, so the music check is what keeps a playing track from being
    // restarted.
    if (!pManager || !pAudio || pManager->GetLoadingStage() < LOADING_LOGO || pAudio->IsMenuMusicOn() ||
        !gGameTimers[kTimerMenuMusicDelay].IsExpired())
        return;
    pManager->PlayMenuMusic(-1);
    pAudio->SetMenuMusicTarget(1.0f, 100.0f, 1.0f, 10.0f);
    pAudio->SetLevelMusicTarget(0.0f, 10.0f, 1.0f, 10.0f);
}

// The button chosen in this step, or -1; Escape stands for Exit.
int CGUIFirstMenu::ChosenButton()
{
    GameMenu* pMenu = GetGameMenu();
    const bool frontPlaying = pMenu && pMenu->m_pFrontRoot && pMenu->m_pFrontRoot->m_bPlaying;
    // A missing menu counts as busy, which is why the next test can use pMenu without a check.
    const bool busy = !pMenu || frontPlaying || pMenu->m_bTransition || !CanReceiveInput();
    // While a message box is open, keys belong to the box and must not choose a button behind it.
    if (busy || pMenu->m_bMessageBoxOpen)
        return -1;
    if (m_bAccepted && m_nSelection >= 0 && m_nSelection < kButtonCount)
        return m_nSelection;
    if (Manager() && Manager()->IsKeyPressed(VK_ESCAPE))
        return BUTTON_EXIT;
    return -1;
}

void CGUIFirstMenu::ReloadProfile()
{
    CGameManager* pManager = Manager();
    if (!pManager)
        return;
    if (IUserManager* pUsers = GetUserManager())
        pUsers->SetPresenceMode(pManager->m_nActivePad);
    Sound(kSoundBoxConfirm);
    if (IUserInformation* pProfile = pManager->GetUserInfo())
    {
        // Loading comes first; the removal and the reset then work on the loaded data, which a
        // later load could bring back.
        pProfile->Load();
        pProfile->RemoveUnlockEventsOfType(12);
        pProfile->ResetAchievementFlags();
    }
}

int CGUIFirstMenu::Update()
{
    AnimateButtonsIn();
    KeepMenuMusicGoing();
    GameMenu* pMenu = GetGameMenu();
    const int chosen = ChosenButton();
    // Every choice but Exit reloads the profile before it is acted on, even when the sign-in
    // message then keeps the player here.
    if (chosen >= 0 && chosen != BUTTON_EXIT)
        ReloadProfile();
    if (chosen >= 0)
        Act(chosen);
    else if (pMenu && pMenu->IsMessageBoxAnswered())
        TakeExitAnswer();
    AnimateButtons();
    // Advanced last, so both animation methods work with the same time within one step.
    if (gGameTimers[kTimerMainMenu].IsStarted())
        gGameTimers[kTimerMainMenu].UpdateElapsed();
    return m_bAccepted;
}

void CGUIFirstMenu::Act(int nButton)
{
    GameMenu* pMenu = GetGameMenu();
    // There is a menu here, because ChosenButton returns -1 without one.
    CGUILayer* pFront = pMenu->m_pFrontRoot;
    const IUserManager* pUsers = GetUserManager();
    switch (nButton)
    {
    case BUTTON_PLAY:
        pMenu->SetState(GMS_THEMES, 0);
        TravelFront(pFront, 0, 1);
        Sound(kSoundMainToOneScreen);
        return;
    case BUTTON_DROBBLE_TV:
        // The check applies only when there is a user manager; without one the button works as if
        // signed in.
        if (pUsers && !pUsers->IsSignedIn())
        {
            // Clears the acceptance so that Update returns 0 and the menu stays.
            m_bAccepted = 0;
            pMenu->ShowMessageBox(u"Connect to your steam account to\r\nWatch amazing clips on Drobble TV",
                                  MSGBTN_BACK);
            return;
        }
        // From here both buttons share the travel, and nButton picks the state.
        [[fallthrough]];
    case BUTTON_SHOW_OFF:
        pMenu->PushHistory(GMS_MAIN);
        pMenu->SetState(nButton == BUTTON_SHOW_OFF ? GMS_SHOW_OFF : GMS_LEADERBOARDS, 0);
        TravelFront(pFront, 10, 11);
        Sound(kSoundMainToTwoScreens);
        return;
    case BUTTON_OPTIONS:
        pMenu->SetState(GMS_SETTINGS, 1);
        return;
    case BUTTON_WEB_PAGE:
        ShellExecuteA(nullptr, "open", WebPageAddress(), nullptr, nullptr, SW_SHOWNORMAL);
        m_bAccepted = 0;
        return;
    default:
        // Marks the question as the exit one. The sign-in message leaves this at 0, so its answer
        // cannot end the game.
        m_bAskingToExit = 1;
        pMenu->ShowMessageBox(GetLocalizedStringsBank().GetString(LS_EXIT_GAME_CONFIRMATION),
                              kExitAnswerBoxButtons);
        return;
    }
}

void CGUIFirstMenu::TakeExitAnswer()
{
    GameMenu* pMenu = GetGameMenu();
    m_bAccepted = 0;
    // Taken before the flag is looked at, so the answer to the sign-in message is used up as well.
    const int yes = pMenu->TakeMessageBoxAnswer();
    if (!m_bAskingToExit)
        return;
    m_bAskingToExit = 0;
    if (!yes)
        return;
    Sound(kSoundBoxCancel);
    pMenu->SetState(GMS_END_VIDEO, 1);
    // Both the level and the menu music go to 0, unlike in Open, where the menu music goes to 1.
    SetMusicTargets(0.0f, 1.0f, 0.0f, 1.0f, 5.0f);
}

// Once every button has appeared: the highlighted one loops its highlight, the others return to rest
// from wherever they stopped.
void CGUIFirstMenu::AnimateButtons()
{
    if (!gGameTimers[kTimerMainMenu].IsStarted() ||
        gGameTimers[kTimerMainMenu].GetElapsedTime() <= kAnimationSettled)
        return;
    const GameMenu* pMenu = GetGameMenu();
    // With the cursor shown only the hovered button counts, so a hovered index that matches no
    // button sends them all to rest.
    const int highlighted = pMenu && pMenu->m_bCursorShown ? m_nHovered : m_nSelection;
    for (int i = 0; i < kButtonCount; ++i)
    {
        CGUILayer* pButton = m_apButtons[i];
        // A running segment is left to finish, so a change of highlight takes effect at the next
        // halt.
        if (!pButton || !pButton->m_pVideo || pButton->m_bPlaying || !pButton->m_bVisible)
            continue;
        // The marker it halted at: 1 after the appear, 2 after a highlight, -1 at rest.
        const int halted = pButton->GetCurrentVideoSegment();
        // Plays frames 50 to 70. When it halts there and is still highlighted, this starts it
        // again, which makes the loop. The others play from frame 85 to the end once, and the -1
        // they then report keeps them from repeating it.
        if (i == highlighted)
            PlayFromMarker(pButton, kHighlightStartMarker);
        else if (halted >= 0)
            PlayFromMarker(pButton, kRestStartMarker);
    }
}
