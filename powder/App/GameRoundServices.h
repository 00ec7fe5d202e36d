#pragma once

#include "powder/Round/RoundServices.h"
#include "powder/Scene/RoundFlowServices.h"

class CGameManager;

// The program's one answer to what rounds, the round flow and the event end ask of the game around
// the level: the announcement clips as the scene's temporary sprites, the level music, hint flag,
// switch target and keys of the game manager, the player's profile, and the front end's menu states,
// pause, music and message box through the game manager's menu (read as playing and unpaused while
// the manager has none). The confetti cannons belong to the scene's effects, not here; the star
// evaluation gives one star until the score menus judge attempts.
class CGameRoundServices final : public IRoundServices, public IRoundFlowServices
{
public:
    explicit CGameRoundServices(CGameManager& manager) : m_Manager(manager) {}

    // --- Rounds
    void ShowRoundClip(const TRoundClipSprite& sprite) override;
    bool HasAnnouncer() override;
    void SetLevelMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate) override;
    void SetHintFlag(int bOn) override;
    void SetSwitchTarget(int nTarget) override;
    void RecalculateProgress(int nWhat) override;
    void ShowTutorialHint(int nKind) override;
    bool HasSeenOffer(int nOffer) override;
    bool IsKeyDown(int nKey) override;
    bool WasKeyDown(int nKey) override;
    void SaveCurrentRound() override;

    // --- The round flow
    int GetMenuState() override;
    int GetPendingMenuState() override;
    int IsMenuPaused() override;
    void SetMenuState(int nState) override;
    void RequestStageEnd() override;
    void SetMenuMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate) override;
    void EnsureLevelMusic(int nTrack) override;
    CTempSprite* ShowClipSprite(const TRoundFlowSprite& sprite) override;
    void FadeSprite(CTempSprite* pSprite, float fFade) override;
    TStarEvaluation EvaluateLevelStars() override;
    void ShowMessage(const char* pszTitle, const char* pszText) override;
    void ResetFramePacing() override;

private:
    CGameManager& m_Manager;
};
