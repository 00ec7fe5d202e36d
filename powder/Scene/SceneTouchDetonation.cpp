/*
 * Sets off bombs that a Drobble touches. For each ball of a Drobble that is past its entry flight,
 * the grid cell at the ball's previous position is searched for overlapping balls of bomb groups.
 * Nothing bursts here: a touched bomb powder only gets a new pop time. The whole pass is skipped
 * in the editor, without a grid, and once the first player's group has spent its action.
 */
#include "powder/Bodies/GroupActionHelpers.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneBallContacts.h"

namespace
{

// After a spent mid-air action Drobbles and bombs push each other again, and touching sets nothing off.
bool PlayerHasSpentAction(const CGameScene& scene)
{
    const CPlayerController* pFirst = FirstPlayerController(&scene);
    return pFirst && pFirst->m_pGroup && pFirst->m_pGroup->m_nState == GROUP_STATE_AFTER_ACTION;
}

bool SetsBombsOff(const CPowderGroup& group)
{
    return group.m_nJellyType == JELLY_DROBBLE && group.m_nState != GROUP_STATE_ENTRY_FLIGHT;
}

void DetonateBombsTouching(const CGameScene& scene, const CBasicBall& ball, const CPowderGroup& group)
{
    // Only this one cell is searched; a position outside any cell sets nothing off.
    const GridCell* pCell = scene.m_pGrid->FindCellAt(ball.m_vPrevPos);
    if (!pCell)
        return;
    for (int i = 0; i < pCell->GetBallCount(); ++i)
    {
        const CBasicBall* pOther = pCell->GetBall(i);
        const CPowderGroup* pOtherGroup = pOther ? GroupOfBall(*pOther) : nullptr;
        // The cheap group tests come before the overlap test, and a group's own balls are passed
        // over.
        if (pOtherGroup && pOtherGroup != &group && pOtherGroup->m_nJellyType == JELLY_BOMB &&
            BallsOverlap(ball, *pOther))
            pOther->m_pPowder->m_fPopTime = scene.m_fSceneTime - kPopAtOnceOffset;
    }
}

} // namespace

void CGameScene::DetonateTouchedBombs()
{
    if (m_bEditMode || !m_pGrid || PlayerHasSpentAction(*this))
        return;
    for (const CPowderGroup* pGroup : m_Groups)
    {
        if (!SetsBombsOff(*pGroup))
            continue;
        for (const CBasicBall* pBall : pGroup->m_Balls)
            DetonateBombsTouching(*this, *pBall, *pGroup);
    }
}
