#pragma once

class CGameRound;
class CGameScene;

// Whether the sensei praises a cleared round: about one time in three (one draw of the counted
// generator, always made), and always after the very first round of the game.
bool DrawsRoundPraise(const CGameScene& scene);

// One logic tick of the round flow (CGameScene::UpdateRoundLogic): how-to offers and requests, the
// wait for the score menu, the census of what is left, the activity and settle countdown, the
// verdict of a settled round, the countdown cues and the advance to the next round or the retry.
class CRoundLogic
{
public:
    explicit CRoundLogic(CGameScene& scene) : m_Scene(scene) {}

    void Run();

private:
    // Steps before the census; false when the tick ends with them.
    void StartIdleTimer();
    void OfferHowTo();
    void HandleHowToRequest();
    bool WaitForScoreMenu();
    // The census and the activity it gives.
    void TakeCensus();
    bool IsAnythingActive() const;
    bool IsHeldByTutorial() const;
    bool ShowSecondShotHint();
    void AcknowledgeEnd();
    bool RunAirStrikeClock(bool bActive);
    void UpdateSettleCountdown(bool bActive);
    // A settled round: passed, failed or the event's end (SceneRoundSettle.cpp).
    void Settle(bool bMet);
    void PassRound();
    void FinishRoundClipRecording();
    void JudgeSettle(bool bMet);
    void LoopRoundClip();
    // Cues and the advance (SceneRoundAdvance.cpp).
    void RunCountdown();
    void RunFirstRoundStart();
    void FailRoundNow();
    void Advance();
    void TakeRound(int nIndex, bool bRetry);
    void UpdateCurrentRound();

    bool IsLastRoundCurrent() const;
    bool IsRecordingOrPlaying() const;
    // No clip records or plays, or the clip is the whole level's.
    bool IsLevelPlay() const;

    CGameScene& m_Scene;
    bool m_bTargetsMet = true;
    bool m_bAdvanceAllowed = true;
};

// The inputs of the round flow, newly pressed in this update (the game manager's input tables).
bool IsHowToKeyPressed();
bool IsSkipKeyPressed();
bool IsStopHowToKeyPressed();
bool IsAcknowledgePressed();
