/*
 * Turns what the rounds and the round flow ask for into calls on the game manager, its menu and
 * profile, the sound layer and the scene's sprite list. Where the menu, profile, sound or sprite
 * list is absent, a request is dropped or gets a neutral answer, so callers need no check of their
 * own. A clip takes two steps: a cue function picks the video from the manager, then ShowVideo
 * wraps it in a temporary sprite. Nothing but the manager reference is kept here, so answers
 * follow the manager's present state.
 */
#include "powder/App/GameRoundServices.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/App/FramePacing.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/UserInfo.h"
#include "powder/App/UserInformation.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Overlays/Tutorials/SpecialTutorialLoader.h"

#include <algorithm>

namespace
{
// Round clips bring only x, y and a size; depth, life and fade are fixed here, while flow clips
// bring their own.
constexpr float kRoundClipDepth = 60.0f;
constexpr float kRoundClipLife = 3.0f;
constexpr float kRoundClipFade = 0.0001f;
// Keeps a key index within 0..255: 0x141 reads entry 0x41, and -1 reads entry 255.
constexpr int kKeyMask = 0xFF;

// The title clips come with the loader's in-game videos; a manager without them (tools) cues none.
bool HasTitleClips(const CGameManager& manager)
{
    return !manager.m_aTitleClips.IsEmpty();
}

CVideoWrapper* CueRoundClip(CGameManager& manager, const TRoundClipSprite& sprite)
{
    if (!HasTitleClips(manager))
        return nullptr;
    switch (sprite.eClip)
    {
    case ROUND_CLIP_ROUNDS_LEFT:
        return manager.CueRoundsToGoTitle();
    case ROUND_CLIP_FINAL_ROUND:
        return manager.CueFinalRoundTitle();
    case ROUND_CLIP_TRY_AGAIN:
        return manager.CueTryAgainTitle();
    case ROUND_CLIP_COMBO_DIGIT:
        return manager.CueDigitTitleA(sprite.nDigit);
    case ROUND_CLIP_STUNT_DIGIT:
        return manager.CueDigitTitleB(sprite.nDigit);
    }
    // Reached only by a value outside the cases; ShowVideo turns the null into no sprite.
    return nullptr;
}

CVideoWrapper* CueFlowClip(CGameManager& manager, const TRoundFlowSprite& sprite)
{
    // The level-complete video comes from GetLevelCompleteVideo, not from a title cue, so it
    // passes even when the manager has no title clips.
    if (sprite.eClip != ROUND_FLOW_CLIP_LEVEL_COMPLETE && !HasTitleClips(manager))
        return nullptr;
    switch (sprite.eClip)
    {
    case ROUND_FLOW_CLIP_WATCH_THIS:
        return manager.CueWatchThisTitle();
    case ROUND_FLOW_CLIP_YOURE_UP:
        return manager.CueYoureUpTitle();
    case ROUND_FLOW_CLIP_ROUND_PASSED:
        return manager.CueGetReadyTitle();
    case ROUND_FLOW_CLIP_LEVEL_COMPLETE:
        return manager.GetLevelCompleteVideo(sprite.nSegment);
    }
    return nullptr;
}

// A video sprite in the scene's list; null without a video or a list.
CTempSprite* ShowVideo(CVideoWrapper* pVideo, const D3DXVECTOR3& vPos, float fLife, float fSize, float fFade,
                       int nKind)
{
    // A caller may drop the returned pointer, as ShowRoundClip does, so freeing the sprite cannot
    // be left to the caller.
    if (!pVideo || !CurrentSpriteList())
        return nullptr;
    auto* pSprite = new CTempSprite(pVideo, vPos, fLife, fSize, fFade, 0.0f);
    pSprite->SetKind(nKind);
    return pSprite;
}
} // namespace

void CGameRoundServices::ShowRoundClip(const TRoundClipSprite& sprite)
{
    // A clip is cued only for a sprite that can show it.
    if (!CurrentSpriteList())
        return;
    const D3DXVECTOR3 vPos(sprite.vPos.x, sprite.vPos.y, kRoundClipDepth);
    ShowVideo(CueRoundClip(m_Manager, sprite), vPos, kRoundClipLife, sprite.fSize, kRoundClipFade,
              kSpriteKindAnnouncement);
}

bool CGameRoundServices::HasAnnouncer()
{
    // The announcer speaks through the game's sound; a game without it has none.
    return GetGameAudio() != nullptr;
}

void CGameRoundServices::SetLevelMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate)
{
    if (IGameAudio* pAudio = GetGameAudio())
        pAudio->SetLevelMusicTarget(fVolume, fVolumeRate, fPitch, fPitchRate);
}

void CGameRoundServices::SetHintFlag(int bOn)
{
    m_Manager.m_bHintFlag = bOn;
}

void CGameRoundServices::SetSwitchTarget(int nTarget)
{
    m_Manager.SetVCRMode(nTarget);
}

void CGameRoundServices::RecalculateProgress(int nWhat)
{
    if (m_Manager.m_pUserInformation)
        m_Manager.m_pUserInformation->RecalculateProgress(nWhat);
}

void CGameRoundServices::ShowTutorialHint(int nKind)
{
    // The loader is a local and gone when the call returns, so nothing it sets up may keep a
    // pointer to it.
    CSpecialTutorialLoader loader;
    loader.ShowTutorialHint(nKind);
}

bool CGameRoundServices::HasSeenOffer(int nOffer)
{
    // The seen flags are the game's own profile's; a profile without them has seen nothing.
    const auto* pProfile = dynamic_cast<const CUserInformation*>(m_Manager.m_pUserInformation);
    // The cast gives null both for no profile and for a profile of another type, so one test
    // covers both.
    return pProfile && pProfile->GetSawBIGB(nOffer) != 0;
}

bool CGameRoundServices::IsKeyDown(int nKey)
{
    return m_Manager.m_anKeys[nKey & kKeyMask] != 0;
}

bool CGameRoundServices::WasKeyDown(int nKey)
{
    return m_Manager.m_anPrevKeys[nKey & kKeyMask] != 0;
}

void CGameRoundServices::SaveCurrentRound()
{
    // Saving a round belongs to the level editor, which is not built yet.
    DEBUG_LOG_AT("the current round is not saved");
}

int CGameRoundServices::GetMenuState()
{
    const IGameMenu* pMenu = m_Manager.m_pGameMenu;
    return pMenu ? pMenu->GetState() : kMenuStatePlaying;
}

// Falls back to the same state as GetMenuState, so without a menu a caller comparing the two sees
// no change under way.
int CGameRoundServices::GetPendingMenuState()
{
    const IGameMenu* pMenu = m_Manager.m_pGameMenu;
    return pMenu ? pMenu->GetNextState() : kMenuStatePlaying;
}

int CGameRoundServices::IsMenuPaused()
{
    const IGameMenu* pMenu = m_Manager.m_pGameMenu;
    return pMenu ? pMenu->IsPaused() : 0;
}

void CGameRoundServices::SetMenuState(int nState)
{
    if (IGameMenu* pMenu = m_Manager.m_pGameMenu)
        pMenu->SetState(nState, 0);
}

void CGameRoundServices::RequestStageEnd()
{
    if (IGameMenu* pMenu = m_Manager.m_pGameMenu)
        pMenu->RequestStageEnd();
}

void CGameRoundServices::SetMenuMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate)
{
    if (IGameMenu* pMenu = m_Manager.m_pGameMenu)
        pMenu->SetMusicTarget(fVolume, fVolumeRate, fPitch, fPitchRate);
}

void CGameRoundServices::EnsureLevelMusic(int nTrack)
{
    m_Manager.PlayLevelMusic(nTrack);
}

CTempSprite* CGameRoundServices::ShowClipSprite(const TRoundFlowSprite& sprite)
{
    // Tested before CueFlowClip runs: ShowVideo makes the same test, but its arguments are
    // evaluated first, so the video would already be cued by then.
    if (!CurrentSpriteList())
        return nullptr;
    return ShowVideo(CueFlowClip(m_Manager, sprite), sprite.vPos, sprite.fLife, sprite.fSize, sprite.fFade,
                     sprite.nKind);
}

void CGameRoundServices::FadeSprite(CTempSprite* pSprite, float fFade)
{
    if (!pSprite)
        return;
    pSprite->m_fFadeTime = fFade;
    // The life is only ever shortened: with a fade of 0.5, a life of 2.0 becomes 0.5, while a life
    // of 0.2 stays.
    pSprite->m_fLife = std::min(pSprite->m_fLife, fFade);
}

TStarEvaluation CGameRoundServices::EvaluateLevelStars()
{
    // The profile judges the run (the first star always, the others against the event's targets).
    TStarEvaluation stars;
    // Without a profile the default-constructed evaluation is returned.
    if (IUserInformation* pUser = m_Manager.m_pUserInformation)
        stars.nStars = pUser->EvaluateLevelStars(nullptr, nullptr);
    return stars;
}

void CGameRoundServices::ShowMessage(const char* pszTitle, const char* pszText)
{
    if (IGameMenu* pMenu = m_Manager.m_pGameMenu)
        pMenu->ShowMessage(pszTitle, pszText);
}

// The leading :: in the body selects the free function; without it the name would find this
// method, which would call itself without end.
void CGameRoundServices::ResetFramePacing()
{
    ::ResetFramePacing();
}
