/*
 * Runs the opening sequence: rating card, logo, title, then the front end or, with gDirectStart, a
 * chosen stage. UpdateIntro is called each frame and picks the step by m_bTitlePhase, which
 * EnterTitle sets and LeaveIntro clears. Each move forward waits for the loading stage as well as
 * for a video, a time or a key. m_pIntroClip only points at the rating or logo video, which
 * LeaveIntro deletes through their own pointers.
 */
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "platform/win32/InputScript.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameTimer.h"
#include "powder/App/GameVideo.h"
#include "powder/App/ProgramGlobals.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserManager.h"

namespace
{

constexpr float kRatingCardSeconds = 4.0f;
constexpr float kTitleSeconds = 4.5f;
constexpr float kMenuMusicDelay = 0.44f;
// A frame number of the clip: a skip from this frame on does not start the menu music early.
constexpr int kMusicSkipFrameLimit = 200;
constexpr int kSoundLogo = 201;
constexpr int kSoundTitleFirst = 119;
constexpr int kSoundTitleSecond = 120;
constexpr int kUnlockEventsOfEveryKind = 12;
constexpr char kSource[] = "GameManager";

void PlayInterfaceSound(int nSoundId)
{
    if (IGameAudio* audio = GetGameAudio())
        audio->PlaySound(nSoundId, 1.0f, 1.0f, 0.0f);
}

} // namespace

void CGameManager::UpdateIntro()
{
    if (!m_bTitlePhase)
        UpdateRatingAndLogo();
    else
        UpdateTitle();
    // Done after the phase step, so a clip chosen in this frame is already advanced, and after
    // LeaveIntro the pointer is null rather than left on a deleted video.
    if (m_pIntroClip)
        m_pIntroClip->Update(1);
}

int CGameManager::IsSkipInput() const
{
    // The pad needs no test of its own: MapPadToKeys turns A into VK_RETURN and Start into
    // VK_ESCAPE.
    return IsKeyPressed(VK_RETURN) || IsKeyPressed(VK_SPACE) || IsKeyPressed(VK_ESCAPE) ||
           IsMouseButtonPressed(0) || IsMouseButtonPressed(1) || IsMouseButtonPressed(2);
}

void CGameManager::StartMenuMusic()
{
    IGameAudio* audio = GetGameAudio();
    // May be called repeatedly: it does nothing before LOADING_LOGO or once the menu music is on.
    if (!audio || GetLoadingStage() < LOADING_LOGO || audio->IsMenuMusicOn())
        return;
    audio->ChangeMenuTrack(audio->ChooseNextTrack(0));
    audio->SetMenuMusicTarget(1.0f, 100.0f, 1.0f, 10.0f);
    audio->SetLevelMusicTarget(0.0f, 10.0f, 1.0f, 10.0f);
}

void CGameManager::EnterTitle()
{
    m_bTitlePhase = 1;
    m_bTitleShown = 1;
    // UpdateTitle measures the title's length from here when there is no front end video.
    m_fTitleStartTime = m_fTotalTime;
    if (m_pIntroClip)
        m_pIntroClip->Pause();
    StartVideoOnce(m_pFrontEndVideo);
    // A script waits for the title before it types the key that takes the player past it.
    PostInputScriptMark("title");
    // The title can be entered again after a failed direct start; a delay that already began is
    // not started over.
    if (!gGameTimers[kTimerMenuMusicDelay].IsStarted())
        gGameTimers[kTimerMenuMusicDelay].Start(kMenuMusicDelay, 1);
    PlayInterfaceSound(kSoundTitleFirst);
    PlayInterfaceSound(kSoundTitleSecond);
}

// The rating card until loading has the logo (and at least 4 s, or the card's end), then the logo
// until loading has the title and the logo has ended or is skipped. A missing video counts as ended,
// so missing videos never hold the intro.
void CGameManager::UpdateRatingAndLogo()
{
    // After a failed direct start both videos are gone and the title was accepted: back to it at once.
    if (m_bTitleShown)
    {
        EnterTitle();
        return;
    }
    if (!m_pIntroClip && m_pRatingVideo)
    {
        m_pIntroClip = m_pRatingVideo;
        StartVideoOnce(m_pIntroClip);
    }
    CVideoWrapper* clip = m_pIntroClip;
    // Also true when both pointers are null, so a missing rating video passes through the same
    // branch as a card that has ended.
    const bool ratingCard = clip == m_pRatingVideo;
    const int stage = GetLoadingStage();
    const bool skip = IsSkipInput() != 0;

    // The rating card is never cut short.
    if (!ratingCard && skip && (!clip || clip->GetCurrentFrame() < kMusicSkipFrameLimit))
        StartMenuMusic();

    const bool ended = HasVideoEnded(clip);
    if (m_fTotalTime > m_fIntroStartTime + kRatingCardSeconds || ended)
    {
        if (ratingCard && stage >= LOADING_TITLE)
        {
            // Without a logo the title follows the card directly, but then the first assets must
            // be loaded and the card must have ended, not just reached its 4 seconds.
            if (m_pLogoClip)
            {
                m_pIntroClip = m_pLogoClip;
                StartVideoOnce(m_pIntroClip);
                PlayInterfaceSound(kSoundLogo);
                return;
            }
            if (stage >= LOADING_FIRST_ASSETS && ended)
            {
                EnterTitle();
                return;
            }
        }
        else if (!ratingCard && stage >= LOADING_FIRST_ASSETS && ended)
        {
            EnterTitle();
            return;
        }
    }
    const bool paused = clip && clip->IsPaused();
    // The early way out of the logo. It still waits for the first assets, and a skip pressed
    // before that is not remembered.
    if ((skip || gDirectStart) && stage >= LOADING_FIRST_ASSETS && !paused && !ratingCard)
        EnterTitle();
}

void CGameManager::UpdateTitle()
{
    if (gGameTimers[kTimerMenuMusicDelay].IsExpired())
        StartMenuMusic();
    if (!m_bTitleAccepted)
    {
        // With a video its own clock decides, so the title lasts as long as the picture has really
        // played; without one the total time is used.
        const bool played = m_pFrontEndVideo ? (HasVideoEnded(m_pFrontEndVideo) ||
                                                m_pFrontEndVideo->GetTime() > kTitleSeconds)
                                             : m_fTotalTime - m_fTitleStartTime > kTitleSeconds;
        if (played || IsSkipInput() || gDirectStart)
        {
            // Set once; from the next frame on, UpdateTitle waits only for the assets. A key
            // pressed during loading therefore still counts.
            m_bTitleAccepted = 1;
            m_bPadSearch = 0;
            if (IUserManager* users = GetUserManager())
                users->SetPresenceMode(m_nActivePad);
            if (m_pUserInformation)
                m_pUserInformation->ClearPendingRequests();
        }
        return;
    }
    if (AreAssetsReady())
        LeaveIntro();
}

void CGameManager::LeaveIntro()
{
    // Cleared before the deletes, because it may point at either of the two videos.
    m_pIntroClip = nullptr;
    delete m_pRatingVideo;
    delete m_pLogoClip;
    m_pRatingVideo = nullptr;
    m_pLogoClip = nullptr;
    m_bTitlePhase = 0;
    if (gDirectStart)
    {
        if (m_pUserInformation)
            m_pUserInformation->Load();
        SelectTheme(gStartWorld);
        SelectStage(gStartStage);
        SelectEvent(gStartEvent);
        m_nGameState = GAME_STATE_IN_STAGE;
        // The stored numbers start at 0 and the log counts from 1: gStartWorld 0 is written as
        // world 1.
        DebugLogAt("CGameManager::UpdateIntro", kSource, __LINE__,
                   "intro over: starting world %d stage %d event %d", gStartWorld + 1, gStartStage + 1,
                   gStartEvent + 1);
        if (m_pGameMenu)
            m_pGameMenu->StartStage(0);
        // Used up here, so a later intro is not skipped by the same request.
        gDirectStart = 0;
        return;
    }
    SelectTheme(0);
    SelectStage(0);
    SelectEvent(0);
    m_nGameState = GAME_STATE_FRONT_END;
    DebugLogAt("CGameManager::UpdateIntro", kSource, __LINE__, "intro over: the front end");
    if (m_pUserInformation)
    {
        m_pUserInformation->Load();
        m_pUserInformation->RemoveUnlockEventsOfType(kUnlockEventsOfEveryKind);
    }
    if (m_pGameMenu)
        m_pGameMenu->SetState(IGameMenu::kStateMainMenu, 0);
}
