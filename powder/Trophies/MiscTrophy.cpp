/*
 * Judges trophies by how an event is played, with the trophy's type selecting the test. The stunt
 * total and the combo multiplier are polled on each update against the target until the trophy is
 * achieved. The remaining conditions are yes-or-no tests made at a round end, which do not use the
 * target.
 */
#include "powder/Trophies/MiscTrophy.h"

#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreCombo.h"

#include <algorithm>

namespace
{
// The running combo's multiplier; 0 while no combo runs.
int RunningComboMultiplier(const CGameScene& scene)
{
    const CScoreCombo* pTracker = scene.GetStuntTracker();
    return pTracker && pTracker->m_bComboActive ? pTracker->GetMultiplier() : 0;
}

bool EveryRoundHasLeftovers(const CGameScene& scene)
{
    // Null rounds are passed over, and an empty list counts as met because all_of is true for no
    // elements. Leftover counts of 2, 1 and 0 fail on the last round.
    return std::all_of(scene.m_Rounds.begin(), scene.m_Rounds.end(),
                       [](const CGameRound* pRound) { return !pRound || pRound->m_nLeftoverCount != 0; });
}

bool NoRoundHasMerges(const CGameScene& scene)
{
    return std::all_of(scene.m_Rounds.begin(), scene.m_Rounds.end(),
                       [](const CGameRound* pRound) { return !pRound || pRound->m_nMergeCount == 0; });
}
} // namespace

CMiscTrophy::CMiscTrophy(int nType, int nTarget) : m_nTarget(nTarget)
{
    m_nType = nType;
}

void CMiscTrophy::FrameUpdate()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (m_bAchieved || !pScene)
        return;
    // Types other than the two polled ones leave before the comparison, so a target of 0 cannot
    // award them here.
    int nValue = 0;
    if (m_nType == TROPHY_STUNTS)
        nValue = pScene->m_nStuntsPerformed;
    else if (m_nType == TROPHY_COMBO)
        nValue = RunningComboMultiplier(*pScene);
    else
        return;
    if (nValue >= m_nTarget)
        Award();
}

void CMiscTrophy::OnRoundEnd()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    // Each rule awards again at every round end while it holds.
    const bool bMet = (m_nType == TROPHY_NEVER_FAIL && pScene->m_nRetryCount == 0) ||
                      (m_nType == TROPHY_NO_FLIPS && pScene->m_nFlipCount == 0) ||
                      (m_nType == TROPHY_NONSTOP_COMBO && pScene->m_bFirstCombo) ||
                      (m_nType == TROPHY_LEFTOVERS && EveryRoundHasLeftovers(*pScene)) ||
                      (m_nType == TROPHY_DROBBLES_UNITE && NoRoundHasMerges(*pScene));
    if (bMet)
        Award();
}
