/*
 * Keeps the running combo and its clock, and archives the tracker when the combo ends. BumpCombo
 * restarts the clock and raises the count; Update then flags the bodies in use, counts the open
 * stunts down, checks the clock and runs the displayers, in that order. When a running combo
 * outlasts gComboWindow, or EndCombo is called, Retire moves the tracker to the scene's finished
 * list and installs a new one. The old object is then still alive but no longer current, which
 * Update checks before it goes on.
 */
#include "powder/Scoring/ScoreCombo.h"

#include "powder/App/GameManager.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoringRules.h"
#include "powder/Scoring/StuntDisplayer.h"
#include "powder/Scoring/StuntLines.h"

#include <algorithm>
#include <cmath>

// Shared by all trackers and not reset by Retire, so a fresh tracker inherits the last window
// until its own first counted step.
float gComboWindow = kInitialComboWindow;

namespace
{
constexpr float kNoIncrement = 1e-6f;
constexpr int kMaxMultiplier = 10;
constexpr int kLongestWindowCount = 60;
constexpr float kLongestWindow = 4.5f;
constexpr float kWindowShrink = 1.5f;
constexpr float kDisplaySizeBase = 2.0f;
constexpr int kComboEndSound = 56;
constexpr int kComboWarningSound = 57;
constexpr int kEmptyStuntIcon = 16;
// Outside Combo Rush the combo timer never falls further behind than this, so only Combo Rush
// combos run out by time.
constexpr float kLongestLagOutsideRush = 0.5f;
constexpr float kWarningAhead = 1.0f;

bool IsComboRushScene(const CGameScene* pScene)
{
    return pScene && pScene->m_nGameMode == GAME_MODE_COMBO_RUSH;
}

// Ends the running combo with its cue: the end sound, the empty icon on the HUD, a fresh tracker.
void CueComboEnd()
{
    // Only plays the sound and sets the icon; the tracker swap is left to Retire, which both
    // callers run next.
    PlaySceneSound(kComboEndSound, 1.0f, 1.0f);
    CGameScene* pScene = gGlobalPointerToScene;
    if (pScene && pScene->m_pHUD)
        pScene->m_pHUD->ShowStuntIcon(gGlobalGameManager ? gGlobalGameManager->GetStuntIcon(kEmptyStuntIcon)
                                                         : nullptr);
}

void MarkTracked(CPowderBall* pPowder)
{
    if (pPowder)
        pPowder->m_bTracked = 1;
}

bool IsOpen(const CStunt& stunt)
{
    // Exactly zero seconds left still counts as open; Finish writes -1 to close a stunt for good.
    return stunt.m_fTimeLeft >= 0.0f;
}

void Finish(CStunt& stunt)
{
    stunt.m_fTimeLeft = -1.0f;
}
} // namespace

int ComboMultiplier(int nCount, int bComboRushMode, int bComboRush)
{
    if (bComboRushMode)
        return bComboRush && nCount >= 1 ? nCount : 1;
    // Integer halving, then the cap: a count of 3 gives 1, 7 gives 3, and 25 gives 12, which is
    // cut to 10.
    return std::clamp(std::max(nCount, 1) / 2, 1, kMaxMultiplier);
}

float ComboWindowAfter(int nCount)
{
    // The window shrinks by 0.025 seconds per step and stops at 60 steps: 4.475 after one, 4.0
    // after 20, 3.0 from 60 on.
    const int c = std::min(nCount, kLongestWindowCount);
    return kLongestWindow - static_cast<float>(c) * (1.0f / 60.0f) * kWindowShrink;
}

CScoreCombo::CScoreCombo()
{
    if (gGlobalPointerToScene)
    {
        m_fCreatedAt = gGlobalPointerToScene->m_fSceneTime;
        m_bComboRush = IsComboRushScene(gGlobalPointerToScene) ? 1 : 0;
    }
}

CScoreCombo::~CScoreCombo()
{
    m_Displayers.DeleteAll();
}

int CScoreCombo::GetComboCount() const
{
    return m_bComboActive && m_nComboCount >= 1 ? m_nComboCount : 1;
}

int CScoreCombo::GetMultiplier() const
{
    return m_bComboRush && m_nComboCount >= 1 ? m_nComboCount : 1;
}

int CScoreCombo::BumpCombo(float fIncrement)
{
    CGameScene* pScene = gGlobalPointerToScene;
    m_fComboTime = SceneTimeNow();
    m_bWarningPlayed = 0;
    if (pScene && pScene->m_FinishedCombos.IsEmpty() && pScene->m_nCurrentRound == 0 &&
        fIncrement >= kNoIncrement)
        pScene->m_bFirstCombo = 1;
    // Taken before the count goes up, so the step from 3 to 4 still returns 1 outside Combo Rush
    // and the next one returns 2.
    const int nMultiplier = ComboMultiplier(m_nComboCount, IsComboRushScene(pScene), m_bComboRush);
    m_fDisplaySize = std::sqrt(static_cast<float>(nMultiplier)) + kDisplaySizeBase;
    // RegisterPop passes 0 to land here: a pop restarts the clock and re-arms the warning but adds
    // no step and leaves the window alone.
    if (fIncrement < kNoIncrement)
        return nMultiplier;
    if (m_nComboCount < INT_MAX)
        ++m_nComboCount;
    gComboWindow = ComboWindowAfter(m_nComboCount);
    const bool bHasClip = gGlobalGameManager && gGlobalGameManager->GetComboClip(m_nComboCount);
    if (bHasClip || m_bForceCelebration)
        Celebrate();
    return nMultiplier;
}

void CScoreCombo::Update()
{
    MarkTrackedPowders();
    CountDownStunts();
    CGameScene* pScene = gGlobalPointerToScene;
    // This can call Retire, which replaces the scene's current tracker, hence the comparison that
    // follows.
    UpdateComboTimer();
    // A tracker that retired itself above is no longer the scene's: its displayers stay as they are.
    if (pScene && pScene->m_pStuntTracker != this)
        return;
    UpdateDisplayers();
}

void CScoreCombo::MarkTrackedPowders()
{
    for (const CScoreMove& move : m_ScoreMoves)
    {
        MarkTracked(move.m_pPowder);
        MarkTracked(move.m_pPowder2);
    }
    for (const CStunt& stunt : m_Stunts)
    {
        // Bodies of finished stunts are no longer flagged here, while those of score moves are
        // flagged for as long as the move is stored.
        if (!IsOpen(stunt))
            continue;
        for (CPowderBall* pActor : stunt.m_Actors)
            MarkTracked(pActor);
        for (const TStuntTarget& target : stunt.m_Targets)
            MarkTracked(target.pPowder);
        for (CPowderBall* pPartner : stunt.m_Partners)
            MarkTracked(pPartner);
    }
}

void CScoreCombo::CountDownStunts()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    const float fNow = SceneTimeNow();
    const float fFrameTime = pScene ? pScene->GetStepTime() : 0.0f;
    // The index is rebuilt from nothing on each update: cleared, filled in ascending order with
    // the stunts still open, then sealed.
    m_OpenIndex.Clear(m_Stunts.GetSize());
    for (int i = 0; i < m_Stunts.GetSize(); ++i)
    {
        CStunt& stunt = m_Stunts[i];
        if (!IsOpen(stunt))
            continue;
        // A negative scored time means not scored yet, so this stamps the first update that sees
        // points and later ones keep it.
        if (stunt.m_fScoredTime < 0.0f && stunt.m_nPoints > 0)
            stunt.m_fScoredTime = fNow;
        const TStuntEndTest test = TestStuntEnd(stunt);
        if (test.bFinished)
        {
            Finish(stunt);
            continue;
        }
        // A paused stunt loses no time but must stay in the index, or pops could not find it.
        if (test.bPaused)
        {
            m_OpenIndex.AddOpen(i, stunt);
            continue;
        }
        stunt.m_fTimeLeft -= fFrameTime;
        if (stunt.m_fTimeLeft < 0.0f)
            Finish(stunt);
        else
            m_OpenIndex.AddOpen(i, stunt);
    }
    m_OpenIndex.Seal();
}

void CScoreCombo::UpdateComboTimer()
{
    const float fNow = SceneTimeNow();
    // Pulling the start time forward caps the elapsed time at 0.5 seconds. ComboWindowAfter gives
    // at least 3.0, so neither the timeout nor the warning is reached with its windows.
    if (!IsComboRushScene(gGlobalPointerToScene) && m_fComboTime < fNow - kLongestLagOutsideRush)
        m_fComboTime = fNow - kLongestLagOutsideRush;
    const float fElapsed = fNow - m_fComboTime;
    if (fElapsed > gComboWindow)
    {
        // A new tracker starts with a combo time of 0, so in Combo Rush it can be past the window
        // at once. Without this test it would retire again on every update.
        if (m_bComboActive)
        {
            CueComboEnd();
            Retire();
        }
        return;
    }
    m_fComboBar = 1.0f - fElapsed / gComboWindow;
    // With a window of 4.0 the warning sounds once more than 3.0 seconds have passed, and not
    // again until BumpCombo clears the flag.
    if (fElapsed > gComboWindow - kWarningAhead && m_bComboActive && !m_bWarningPlayed)
    {
        PlaySceneSound(kComboWarningSound, 1.0f, 1.0f);
        m_bWarningPlayed = 1;
    }
}

void CScoreCombo::UpdateDisplayers()
{
    int i = 0;
    while (i < m_Displayers.GetSize())
    {
        CBaseStuntDisplayer* pDisplayer = m_Displayers[i];
        if (pDisplayer)
            pDisplayer->Update();
        // Null slots fall through and are removed as well; deleting a null pointer does nothing.
        if (pDisplayer && !pDisplayer->IsFinished())
        {
            ++i;
            continue;
        }
        // The last displayer takes the freed slot and is looked at next.
        m_Displayers.RemoveAtSwap(i);
        delete pDisplayer;
    }
}

void CScoreCombo::EndCombo()
{
    if (!m_bComboActive)
        return;
    CueComboEnd();
    Retire();
}

void CScoreCombo::Retire()
{
    CGameScene* pScene = gGlobalPointerToScene;
    // Only the current tracker can retire: the scene owns it once, in one list.
    if (!pScene || pScene->m_pStuntTracker != this)
        return;
    if (pScene->m_pCurrentRound)
    {
        for (CRoundTarget& target : pScene->m_pCurrentRound->m_Targets)
            target.OnComboEnd();
    }
    pScene->m_bFirstCombo = 0;
    // The list takes this object before the pointer is overwritten, so the scene never loses hold
    // of it.
    pScene->m_FinishedCombos.Add(this);
    pScene->m_pStuntTracker = new CScoreCombo();
}

void CScoreCombo::EndSlides()
{
    for (CStunt& stunt : m_Stunts)
    {
        // Finished slides stay in m_Stunts, because the index refers to stunts by position.
        if (stunt.m_nStuntType == SCORE_SLIDE)
            Finish(stunt);
    }
}

CStunt* CScoreCombo::FindStuntWithBalls(int nType, const DynArray<CPowderBall*>& powders)
{
    for (CStunt& stunt : m_Stunts)
    {
        if (stunt.m_nStuntType != nType)
            continue;
        for (CPowderBall* pPowder : powders)
        {
            const bool bBomb = pPowder && pPowder->IsBomb();
            // Stunts are searched in stored order, so the earliest stunt with a match wins,
            // whichever ball matched.
            if (bBomb ? stunt.HasTarget(pPowder) : stunt.m_Actors.Find(pPowder) >= 0)
                return &stunt;
        }
    }
    return nullptr;
}

void CScoreCombo::RenderAll()
{
    for (CBaseStuntDisplayer* pDisplayer : m_Displayers)
    {
        if (pDisplayer)
            pDisplayer->Render();
    }
    if (IStuntLines* pLines = GetStuntLines())
        pLines->Flush(1);
}

void CScoreCombo::RenderGlowAll()
{
    for (CBaseStuntDisplayer* pDisplayer : m_Displayers)
    {
        if (pDisplayer)
            pDisplayer->RenderGlow();
    }
    if (IStuntLines* pLines = GetStuntLines())
        pLines->Flush(0);
}
