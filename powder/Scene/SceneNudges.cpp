#include "powder/Bodies/GroupActionHelpers.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/Stunt.h"

#include <cfloat>
#include <cmath>

namespace
{

// Pressure below this counts as no contact at all: the matrix halves every step, so it only ever
// approaches zero.
constexpr float kNoPressure = 1e-6f;
// A pressed bomb is nudged when it has left its snapshot this far, or a little less while its speed
// has changed this much.
constexpr float kNudgeDistance = 50.0f;
constexpr float kShoveDistance = 25.0f;
constexpr float kShoveSpeedChange = 400.0f;
// A press survives contact gaps this short, so one shove made of several touches is one nudge.
constexpr float kContactGap = 0.5f;
constexpr float kNudgeStuntTime = 2.0f;

float Distance(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    const D3DXVECTOR2 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

bool HasPressureRow(const CGroupPressure& pressure, const CPowderGroup& group)
{
    return group.m_nSceneIndex >= 0 && group.m_nSceneIndex < pressure.GetGroupCount();
}

// How hard the two groups pressed each other, either way round; false when one of them has no row in
// the matrix (not numbered, or the matrix is older than the group).
bool FindMutualPressure(const CGroupPressure& pressure, const CPowderGroup& a, const CPowderGroup& b,
                        float& fPressure)
{
    if (!HasPressureRow(pressure, a) || !HasPressureRow(pressure, b))
        return false;
    fPressure =
        pressure.Get(a.m_nSceneIndex, b.m_nSceneIndex) + pressure.Get(b.m_nSceneIndex, a.m_nSceneIndex);
    return true;
}

bool IsUnlitBomb(const CPowderBall& powder)
{
    return powder.IsBomb() && powder.m_fPopTime == FLT_MAX;
}

void AddEveryPowder(CStunt& stunt, const CPowderGroup& group)
{
    for (CPowderBall* pPowder : group.m_Powders)
        stunt.AddPowder(pPowder);
}

// Pieces that still call the player's group home helped too, wherever they are now.
void AddPowdersAtHomeIn(CStunt& stunt, CGameScene& scene, const CPowderGroup& home)
{
    CBlockPool<CPowderBall>& pool = scene.m_PowderPool;
    for (const auto* pRun = pool.GetUsedRuns(); pRun; pRun = pRun->pNext)
    {
        CPowderBall* pFirst = pool.GetData() + pool.RunStart(pRun);
        for (int i = 0; i < pRun->nLength; ++i)
        {
            if (pFirst[i].m_pHomeGroup == &home)
                stunt.AddPowder(&pFirst[i]);
        }
    }
}

// The player's group, its pieces, and every resting group that has not acted share the nudge.
void AddAssistingPowders(CStunt& stunt, CGameScene& scene, const CPowderGroup& pusher,
                         const CPowderGroup& nudged)
{
    AddEveryPowder(stunt, pusher);
    AddPowdersAtHomeIn(stunt, scene, pusher);
    for (const CPowderGroup* pGroup : scene.m_Groups)
    {
        if (pGroup != &pusher && pGroup != &nudged && pGroup->m_nState == GROUP_STATE_NORMAL &&
            !pGroup->m_bActed)
            AddEveryPowder(stunt, *pGroup);
    }
}

void FireNudge(CGameScene& scene, const CPowderGroup& pusher, CPowderGroup& nudged)
{
    CStunt stunt(SCORE_HELPFUL_NUDGE, kNudgeStuntTime);
    for (CPowderBall* pPowder : nudged.m_Powders)
    {
        pPowder->m_fLaunchTime = scene.m_fSceneTime;
        if (IsUnlitBomb(*pPowder))
            stunt.AddBall(pPowder);
    }
    AddAssistingPowders(stunt, scene, pusher, nudged);
    // Only an unlit bomb makes the shove worth a stunt.
    if (stunt.m_Targets.IsEmpty())
        return;
    scene.AddStuntEvent(stunt);
    nudged.m_nSelection = NUDGE_NUDGED;
}

bool IsNudged(const CPowderGroup& group)
{
    const float dx = Distance(group.m_vNudgeCentre, group.m_vCentre);
    const float dv = Distance(group.m_vNudgeVelocity, group.m_vVelocity);
    return dx > kNudgeDistance || (dx > kShoveDistance && dv > kShoveSpeedChange);
}

void WatchPressedBomb(CGameScene& scene, const CPowderGroup& pusher, CPowderGroup& bomb, float fPressure)
{
    if (IsNudged(bomb))
    {
        FireNudge(scene, pusher, bomb);
        return;
    }
    if (fPressure >= kNoPressure)
        bomb.m_fNudgeContactTime = scene.m_fSceneTime;
    else if (scene.m_fSceneTime - bomb.m_fNudgeContactTime > kContactGap)
        bomb.m_nSelection = NUDGE_FREE;
}

// The running nudge stunt follows the bomb while it is still being pushed.
void FollowNudgedBomb(CGameScene& scene, CPowderGroup& bomb, float fPressure)
{
    if (fPressure < kNoPressure)
        bomb.m_nSelection = NUDGE_FREE;
    else if (CScoreCombo* pTracker = scene.GetStuntTracker())
    {
        if (CStunt* pStunt = pTracker->FindStuntWithBalls(SCORE_HELPFUL_NUDGE, bomb.m_Powders))
            pStunt->SetPosition(bomb.m_vCentre);
    }
    bomb.TakeNudgeSnapshot();
}

void WatchGroup(CGameScene& scene, const CPowderGroup& pusher, CPowderGroup& group)
{
    if (group.m_nSelection == NUDGE_SHED_PIECE)
        return;
    if (group.m_nJellyType != JELLY_BOMB)
    {
        group.m_nSelection = NUDGE_FREE;
        group.TakeNudgeSnapshot();
        return;
    }
    float fPressure = 0.0f;
    if (!FindMutualPressure(scene.m_GroupPressure, pusher, group, fPressure))
        return;
    switch (group.m_nSelection)
    {
    case NUDGE_FREE:
        if (fPressure < kNoPressure)
            group.TakeNudgeSnapshot();
        else
            group.m_nSelection = NUDGE_PRESSED;
        break;
    case NUDGE_PRESSED:
        WatchPressedBomb(scene, pusher, group, fPressure);
        break;
    case NUDGE_NUDGED:
        FollowNudgedBomb(scene, group, fPressure);
        break;
    default:
        break;
    }
}

} // namespace

void CGameScene::DetectNudges()
{
    // A nudge helps the player's group: without one there is nothing to detect.
    const CPlayerController* pFirst = FirstPlayerController(this);
    if (!pFirst || !pFirst->m_pGroup)
        return;
    for (CPowderGroup* pGroup : m_Groups)
        WatchGroup(*this, *pFirst->m_pGroup, *pGroup);
}
