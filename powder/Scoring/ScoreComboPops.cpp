#include "powder/App/GameManager.h"
#include "powder/App/UserInformation.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/GUI/FrontEndState.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/ScoringRules.h"

#include <algorithm>

namespace
{
constexpr int kPopsPerSound = 5;
constexpr int kPopSound = 110;
// Split parts and split points pair only farther apart than this.
constexpr float kSplitReachSquared = 300.0f * 300.0f;
// A Magnet's target counts once it has been pulled farther than this.
constexpr float kMagnetPullSquared = 20.0f * 20.0f;

bool SharesHomeGroup(const CPowderBall* pPartner, const CPowderBall* pHitter)
{
    return pHitter && pPartner && pPartner->m_pHomeGroup && pPartner->m_pHomeGroup == pHitter->m_pHomeGroup;
}

// The Magnet or Birdy reaches the hitter's group: the group is credited with the stunt type once.
void CreditHitterGroup(const CStunt& stunt, const CPowderBall& powder)
{
    const int nType = stunt.m_nStuntType;
    if (nType != SCORE_MAGNET && nType != SCORE_BIRDY)
        return;
    CPowderGroup* pGroup = powder.m_pLastHitter ? powder.m_pLastHitter->m_pHomeGroup : nullptr;
    if (!pGroup)
        return;
    if (!pGroup->m_abStuntFlags[nType])
    {
        pGroup->m_abStuntFlags[nType] = 1;
        ++pGroup->m_nStuntCount;
    }
    CheckGroupStuntAchievements(pGroup);
}

// A Magnet's pop counts when the body was pulled away from where it became a target. A body the
// magnet never targeted has no start: it counts as not moved.
bool WasPulled(const CStunt& stunt, const CPowderBall& powder)
{
    for (const TStuntTarget& target : stunt.m_Targets)
    {
        if (target.pPowder == &powder)
            return DistanceSquared(powder.m_vCenter, target.vStart) > kMagnetPullSquared;
    }
    return false;
}

struct TSplitPair
{
    bool bFormed = false;
    D3DXVECTOR2 vMid;
    D3DXVECTOR2 vDir;
};

// The first pop of a Split pairs it with every part far enough away: their mean midpoint and mean
// offset give the two split points.
TSplitPair PairWithParts(CStunt& stunt, const D3DXVECTOR2& vPop)
{
    TSplitPair pair;
    D3DXVECTOR2 vMidSum(0.0f, 0.0f);
    D3DXVECTOR2 vDirSum(0.0f, 0.0f);
    int n = 0;
    for (const TStuntTarget& target : stunt.m_Targets)
    {
        if (!target.pPowder || DistanceSquared(target.pPowder->m_vCenter, vPop) <= kSplitReachSquared)
            continue;
        const D3DXVECTOR2& t = target.pPowder->m_vCenter;
        vMidSum += (t + vPop) * 0.5f;
        vDirSum += t - vPop;
        ++n;
    }
    if (n == 0)
        return pair;
    pair.bFormed = true;
    pair.vMid = vMidSum / static_cast<float>(n);
    pair.vDir = vDirSum / static_cast<float>(n);
    stunt.m_SplitPoints.Add(pair.vMid + pair.vDir * 0.5f);
    stunt.m_SplitPoints.Add(pair.vMid - pair.vDir * 0.5f);
    stunt.m_nSplitIndex = 0;
    return pair;
}

// A later pop pairs with the nearest split point beyond reach, unless some split point is within it.
TSplitPair PairWithSplitPoints(CStunt& stunt, const D3DXVECTOR2& vPop)
{
    TSplitPair pair;
    int nNearest = -1;
    float fNearest = 0.0f;
    for (int i = 0; i < stunt.m_SplitPoints.GetSize(); ++i)
    {
        const float fDistSq = DistanceSquared(stunt.m_SplitPoints[i], vPop);
        if (fDistSq <= kSplitReachSquared)
            return pair;
        if (nNearest < 0 || fDistSq < fNearest)
        {
            nNearest = i;
            fNearest = fDistSq;
        }
    }
    if (nNearest < 0)
        return pair;
    const D3DXVECTOR2 p = stunt.m_SplitPoints[nNearest];
    pair.bFormed = true;
    pair.vMid = (p + vPop) * 0.5f;
    pair.vDir = p - vPop;
    stunt.m_SplitPoints.Add(vPop);
    stunt.m_nSplitIndex = nNearest;
    return pair;
}
} // namespace

void CScoreCombo::RegisterPop(CPowderBall* pPowder)
{
    BumpCombo(0.0f);
    if (!pPowder)
        return;
    m_vLastPopPosition = pPowder->m_vCenter;
    m_fLastPopTime = SceneTimeNow();
    if (!pPowder->m_bNoCount)
        CountPop(*pPowder);
    m_OpenIndex.Collect(pPowder, pPowder->m_pLastHitter, m_Stunts.GetSize(), m_PopCandidates);
    for (int i : m_PopCandidates)
        HitIfOpen(m_Stunts[i], pPowder);
}

void CScoreCombo::HitIfOpen(CStunt& stunt, CPowderBall* pPowder)
{
    if (stunt.m_fTimeLeft >= 0.0f && IsHitBy(stunt, *pPowder))
        HitStunt(stunt, pPowder);
}

void CScoreCombo::CountPop(CPowderBall& powder)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (pScene)
    {
        ++pScene->m_nPops;
        ++pScene->m_nPops2;
        IUserInformation* pUser = gGlobalGameManager ? gGlobalGameManager->m_pUserInformation : nullptr;
        if (pUser && !pScene->IsClipPlayback() && IsFrontEndPlaying())
        {
            pUser->CountPod();
            pUser->CheckMilestoneAchievements();
        }
    }
    ++m_nPops;
    if (m_nPops % kPopsPerSound == 0 && powder.m_bPopSound)
        PlaySceneSound(kPopSound, 1.0f, 1.0f);
}

bool CScoreCombo::IsHitBy(const CStunt& stunt, const CPowderBall& powder) const
{
    const CPowderBall* pHitter = powder.m_pLastHitter;
    const bool bByActor = pHitter && stunt.m_Actors.Find(const_cast<CPowderBall*>(pHitter)) >= 0;
    if (!stunt.HasTarget(&powder))
        return !stunt.m_Actors.IsEmpty() && bByActor;
    // A partner's own pops (or its group's) never count for the stunt it helped.
    for (const CPowderBall* pPartner : stunt.m_Partners)
    {
        if (pPartner == pHitter || SharesHomeGroup(pPartner, pHitter))
            return false;
    }
    return stunt.m_Actors.IsEmpty() || bByActor;
}

bool CScoreCombo::HitStunt(CStunt& stunt, CPowderBall* pPowder)
{
    const float fNow = SceneTimeNow();
    stunt.m_fTime = fNow;
    m_fLatestEvent = std::max(m_fLatestEvent, fNow);
    if (!pPowder)
        return false;
    CreditHitterGroup(stunt, *pPowder);
    if (stunt.m_nStuntType == SCORE_SPLIT)
        return HitSplit(stunt, *pPowder);
    if (stunt.m_nStuntType == SCORE_MAGNET && !WasPulled(stunt, *pPowder))
        return false;
    const D3DXVECTOR2& vPop = pPowder->m_vCenter;
    if (stunt.m_nHits == 0)
    {
        stunt.m_nHits = 1;
        stunt.m_vAnchor = vPop;
    }
    else
    {
        stunt.m_nHits = SaturatingAdd(stunt.m_nHits, 1);
        stunt.m_vAnchor = (stunt.m_vAnchor + vPop) * 0.5f;
    }
    if (stunt.m_nPoints == 0 && stunt.m_nBasePoints != 0)
    {
        stunt.m_nPoints =
            SaturatingAdd(0, static_cast<std::int64_t>(stunt.m_nBasePoints) * StuntMultiplier());
        stunt.Perform();
    }
    return true;
}

bool CScoreCombo::HitSplit(CStunt& stunt, CPowderBall& powder)
{
    const D3DXVECTOR2 vPop = powder.m_vCenter;
    const TSplitPair pair =
        stunt.m_SplitPoints.IsEmpty() ? PairWithParts(stunt, vPop) : PairWithSplitPoints(stunt, vPop);
    // The popped part joins the targets with where it was when it popped.
    stunt.m_Targets.Add(TStuntTarget{&powder, vPop});
    D3DXVECTOR2 vDir = pair.bFormed ? pair.vDir : D3DXVECTOR2(0.0f, 0.0f);
    if (vDir.x < 0.0f)
        vDir = -vDir;
    stunt.m_vDirection = vDir;
    stunt.m_vPosition = pair.bFormed ? pair.vMid : D3DXVECTOR2(0.0f, 0.0f);
    if (!pair.bFormed)
        return false;
    stunt.m_vAnchor = pair.vMid;
    stunt.m_nHits = SaturatingAdd(stunt.m_nHits, 1);
    stunt.m_nPoints =
        SaturatingAdd(stunt.m_nPoints, static_cast<std::int64_t>(stunt.m_nBasePoints) * StuntMultiplier());
    stunt.Perform();
    return true;
}
