#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneBallContacts.h"

namespace
{
enum class EMergePass
{
    Game,
    Editor
};

// The ball does not start merges: bodies in their entry flight and marked bodies stay apart, and in
// play a bomb only ever joins when a body reaches it.
bool SkipsMerging(const CBasicBall& ball, const CPowderGroup& group, EMergePass pass)
{
    return group.m_nState == GROUP_STATE_ENTRY_FLIGHT || group.HasOverrideColor() ||
           (pass == EMergePass::Game && ball.m_pPowder->IsBomb());
}

bool PopsOnBombContact(const CGameScene& scene, const CPowderGroup& group, const CPowderGroup& other,
                       EMergePass pass)
{
    return pass == EMergePass::Game && scene.m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ &&
           group.m_nJellyType == JELLY_DROBBLE && other.m_nJellyType == JELLY_BOMB;
}

void MergeBallWithCell(CGameScene& scene, CBasicBall& ball, const GridCell& cell, EMergePass pass)
{
    CPowderGroup& group = *GroupOfBall(ball);
    for (int i = 0; i < cell.GetBallCount(); ++i)
    {
        CBasicBall* pOther = cell.GetBall(i);
        CPowderGroup* pOtherGroup = pOther && pOther != &ball ? GroupOfBall(*pOther) : nullptr;
        // A body in its entry flight is not absorbed either: it joins once it has landed.
        if (!pOtherGroup || pOtherGroup->HasOverrideColor() ||
            pOtherGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT || !BallsOverlap(ball, *pOther))
            continue;
        // Decided before the merge: a merge may take the other group out of the scene.
        const bool bPop = PopsOnBombContact(scene, group, *pOtherGroup, pass);
        if (group.m_nState != GROUP_STATE_AFTER_ACTION && pOtherGroup->m_nState != GROUP_STATE_AFTER_ACTION)
            group.MergeOnContact(&ball, pOther);
        if (bPop)
        {
            ball.m_pPowder->m_dwFlags |= POWDER_HIT;
            ball.m_pPowder->m_fPopTime = scene.m_fSceneTime - kPopAtOnceOffset;
        }
    }
}

// Groups change while the pass runs, but no ball is added or removed: the ball list stays as it is.
void MergeTouchingBalls(CGameScene& scene, EMergePass pass)
{
    if (!scene.m_pPhysics || !scene.m_pGrid)
        return;
    DynArray<CBasicBall*>& balls = scene.m_pPhysics->m_Balls;
    for (int i = 0; i < balls.GetSize(); ++i)
    {
        CBasicBall* pBall = balls[i];
        const CPowderGroup* pGroup = GroupOfBall(*pBall);
        const GridCell* pCell = scene.m_pGrid->FindCellAt(pBall->m_vPrevPos);
        if (pGroup && pCell && !SkipsMerging(*pBall, *pGroup, pass))
            MergeBallWithCell(scene, *pBall, *pCell, pass);
    }
}
} // namespace

void CGameScene::MergeTouchingGroups()
{
    MergeTouchingBalls(*this, EMergePass::Game);
}

void CGameScene::MergeTouchingGroupsInEditor()
{
    MergeTouchingBalls(*this, EMergePass::Editor);
}
