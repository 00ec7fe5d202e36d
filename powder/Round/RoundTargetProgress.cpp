/*
 * Tracks how far a round target has come and decides when it is done. Stunts, combo ends and
 * restarts change the progress, each in a way that depends on the target's type. CheckCompletion
 * compares the progress with the count and has to be called repeatedly, because the count must
 * hold for a short stretch of scene time first. Without a scene the time stays 0, so that stretch
 * does not pass.
 */
#include "powder/Round/RoundTarget.h"
#include "powder/Round/RoundTargetSprites.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreMove.h"

#include <algorithm>
#include <climits>

namespace
{
enum enRoundTargetType
{
    TARGET_NONE = 0,
    TARGET_RETRIES = 1,
    TARGET_STUNT_COUNT = 2,
    TARGET_COMBO_COUNT = 3,
};

// A target type that no stunt advances.
constexpr int kCountsNoStunt = -1;
// Every stunt advances it.
constexpr int kCountsEveryStunt = -2;
constexpr int kEmptyIcon = 16;

// The rows below follow the order of gRoundTargetNames, so a new type needs an entry at the same
// index in both. Index 8, "Split", counts SCORE_SPLIT and shows icon 3.
struct TTargetKind
{
    int nStunt;
    int nIcon;
};

// By target type: the stunt it counts and its HUD icon index.
constexpr TTargetKind kTargetKinds[kRoundTargetTypeCount] = {{kCountsNoStunt, kEmptyIcon},
                                                             {kCountsNoStunt, 11},
                                                             {kCountsEveryStunt, 12},
                                                             {kCountsEveryStunt, 13},
                                                             {SCORE_MAGNET, 6},
                                                             {SCORE_AIR_STRIKE, 5},
                                                             {SCORE_SLIDE, 1},
                                                             {SCORE_SNIPER, 4},
                                                             {SCORE_SPLIT, 3},
                                                             {SCORE_RAINY_DAY, 2},
                                                             {SCORE_BIRDY, 7},
                                                             {SCORE_HELPFUL_NUDGE, 8},
                                                             {SCORE_BALLISTIC, 9},
                                                             {kCountsNoStunt, 10}};

// A type read from a file or set in the editor may lie outside the table: it counts nothing and shows
// the empty icon.
const TTargetKind& KindOf(int nType)
{
    // Static because the function returns a reference, which must stay valid after the call.
    static constexpr TTargetKind kUnknown = {kCountsNoStunt, kEmptyIcon};
    return nType >= 0 && nType < kRoundTargetTypeCount ? kTargetKinds[nType] : kUnknown;
}

bool Counts(int nType, int nStunt)
{
    const int nCounted = KindOf(nType).nStunt;
    return nCounted == kCountsEveryStunt || nCounted == nStunt;
}

// The count must be held a little while before the target is done, so that a restart in the same
// moment takes it back.
constexpr float kCompletionHoldSeconds = 0.01f;
constexpr int kTargetMetSound = 76;

bool IsPlayingBackClip()
{
    return gGlobalPointerToScene && gGlobalPointerToScene->IsClipPlayback();
}

float SceneTime()
{
    return gGlobalPointerToScene ? gGlobalPointerToScene->m_fSceneTime : 0.0f;
}
} // namespace

// The test for 0 keeps a target with a count of 0 from being reached before anything has happened.
bool CRoundTarget::HasReachedCount() const
{
    return m_nProgress != 0 && m_nProgress >= m_nCount;
}

int CRoundTarget::GetIconIndex() const
{
    return KindOf(m_nType).nIcon;
}

int CRoundTarget::OnStunt(int nStuntType, const D3DXVECTOR2&)
{
    // A cleared screen works as a checkpoint and is not itself counted here: with progress 5 it
    // saves 5, which OnRestart gives back to a stunt count target.
    if (nStuntType == SCORE_CLEAR_SCREEN && !IsPlayingBackClip())
    {
        m_nSavedProgress = m_nProgress;
        return 0;
    }
    // Progress stops at the count, so further stunts return 0.
    if (m_nProgress >= m_nCount || !Counts(m_nType, nStuntType))
        return 0;
    ++m_nProgress;
    if (m_pSprite && m_nProgress < m_nCount)
        UpdateCountText();
    return 1;
}

// A combo target has to reach its count within one combo. The done flag is left alone, so a target
// already done stays done when the combo ends.
void CRoundTarget::OnComboEnd()
{
    if (m_nType != TARGET_COMBO_COUNT)
        return;
    m_nProgress = 0;
    m_nSavedProgress = 0;
}

// A restart is itself progress for the retries type, which stops at INT_MAX instead of
// overflowing. The stunt count goes back to its checkpoint, and the other types, combo count
// included, start again from 0.
void CRoundTarget::OnRestart()
{
    switch (m_nType)
    {
    case TARGET_RETRIES:
        if (m_nProgress < INT_MAX)
            ++m_nProgress;
        break;
    case TARGET_STUNT_COUNT:
        m_nProgress = m_nSavedProgress;
        // With a count of 5 and a checkpoint of 3 the target is open again; with a checkpoint of 5
        // it stays done.
        if (m_bDone && !HasReachedCount())
            m_bDone = 0;
        break;
    default:
        m_nProgress = 0;
        m_bDone = 0;
        break;
    }
}

int CRoundTarget::CheckCompletion()
{
    if (m_bDone)
        return 0;
    if (!HasReachedCount())
    {
        // Losing the count discards the hold, so reaching it again starts a new one.
        m_fCompletionTime = FLT_MAX;
        return 0;
    }
    const float fNow = SceneTime();
    // The minimum keeps the first moment the count was reached. Reached at 12.0, a call at 12.005
    // still waits and one at 12.02 completes the target.
    m_fCompletionTime = std::min(m_fCompletionTime, fNow);
    if (fNow - m_fCompletionTime <= kCompletionHoldSeconds)
        return 0;
    HideSprite();
    m_bDone = 1;
    m_nCompletionRound = gGlobalPointerToScene ? gGlobalPointerToScene->m_nCurrentRound : 0;
    ShowResultEffect(1);
    PlaySceneSound(kTargetMetSound, 1.0f, 1.0f);
    return 1;
}

// Also true during the hold, before CheckCompletion has set the done flag. An untouched completion
// time of FLT_MAX keeps it false.
int CRoundTarget::IsMet() const
{
    return m_bDone || SceneTime() >= m_fCompletionTime ? 1 : 0;
}
