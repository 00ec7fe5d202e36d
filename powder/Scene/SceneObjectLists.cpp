/*
 * Keeps the scene's lists of powder balls, groups and line objects in step with each other and
 * answers questions about them. A removed ball leaves the lists at once, but its pool record lives
 * on until RecycleRemovedPowders finds that nothing holds it any more. PostStepUpdate drives that
 * clean-up: groups settle their losses first, then free records go back to the pool, then
 * particles and sprites are brought up to date.
 */
#include "powder/App/GameTimer.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Physics/LineObject.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr int kFreshPaintHits = 25;
constexpr int kKillOnModeSwitchSpriteKind = 1;
constexpr int kSlicesClearedOnModeSwitch[] = {PARTICLE_SCORE, PARTICLE_TEXT, PARTICLE_GLOW, PARTICLE_SPARKLE};

// The ball's group pointer alone does not count as being held: the group must also still list the
// ball. The const_cast only satisfies the parameter type of Find.
bool IsHeldByGroup(const CPowderBall& powder)
{
    return powder.m_pGroup && powder.m_pGroup->m_Powders.Find(const_cast<CPowderBall*>(&powder)) >= 0;
}

float DistanceSquared(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}
} // namespace

void CGameScene::AddPowderBall(CPowderBall* pPowder)
{
    pPowder->m_nPaintHits = kFreshPaintHits;
    pPowder->UpdateCenter();
    m_Powders.Add(pPowder);
    // m_bListed mirrors membership of m_Powders; RecycleRemovedPowders relies on it and never
    // frees a ball that has it set.
    pPowder->m_bListed = 1;
}

void CGameScene::RemovePowderBall(CPowderBall* pPowder)
{
    // Tests the pointer instead of calling GetBombDetonations, which would create the list just to
    // remove a ball from it.
    if (m_pBombGroups)
        RemoveFromBombDetonationGroups(*m_pBombGroups, pPowder);
    m_Powders.Remove(pPowder);
    pPowder->m_bListed = 0;
    for (CPowderGroup* pGroup : m_Groups)
        pGroup->OnPowderRemoved(pPowder);
    if (!pPowder->m_bRemoved)
        pPowder->m_bRemoved = 1;
}

void CGameScene::AddLineObject(CLineObject* pLine)
{
    m_LineObjects.Add(pLine);
    // Without a grid the line is listed all the same, but its segments are not registered here.
    if (m_pGrid)
        pLine->RegisterSegments(*m_pGrid);
}

// Case is ignored, and when names repeat the line added to the list first wins.
CLineObject* CGameScene::FindLineObjectByName(const char* pszName) const
{
    for (CLineObject* pLine : m_LineObjects)
    {
        if (pLine->m_Name.EqualsNoCase(pszName))
            return pLine;
    }
    return nullptr;
}

int CGameScene::IsControllableGroup(const CPowderGroup* pGroup) const
{
    for (const CPowderGroup* pEntry : m_ControllableGroups)
    {
        if (pEntry == pGroup)
            return 1;
    }
    return 0;
}

void CGameScene::RebuildControllableGroups()
{
    m_ControllableGroups.Resize(0);
    m_bLastRound = m_nCurrentRound == m_Rounds.GetSize() - 1 ? 1 : 0;
    // Coins go in at the front whatever their state, Drobbles at the end and only in the normal
    // state. Groups listed as Drobble D1, coin C1, Drobble D2, coin C2 therefore give C2, C1, D1,
    // D2: coins come out in reverse order.
    for (CPowderGroup* pGroup : m_Groups)
    {
        if (pGroup->m_nJellyType == JELLY_DROBBLE && pGroup->m_nState == GROUP_STATE_NORMAL)
            m_ControllableGroups.Add(pGroup);
        else if (pGroup->m_nJellyType == JELLY_COIN)
            m_ControllableGroups.InsertAt(0, pGroup);
    }
    gGameTimers[kTimerControllableRebuild].Start(0.0f, 1);
}

void CGameScene::FlushRemovedGroups()
{
    for (CPowderGroup* pGroup : m_RemovedGroups)
        m_GroupPool.Free(pGroup, 1);
    // Emptied after the loop so that the next flush cannot free the same groups again.
    m_RemovedGroups.Resize(0);
}

CPowderGroup* CGameScene::FindNearestGroup(const D3DXVECTOR2& vPos, const CPowderGroup* pExcluded) const
{
    CPowderGroup* pNearest = nullptr;
    float fNearest = 0.0f;
    for (CPowderGroup* pGroup : m_Groups)
    {
        if (pGroup == pExcluded || pGroup->m_dwNumSpecialPowders == 0)
            continue;
        const float fDistance = DistanceSquared(pGroup->m_vCentre, vPos);
        // The first candidate is taken through the null test, so the starting 0 in fNearest is
        // never compared. Squared distances rank the same as real ones, and on a tie the earlier
        // group stays.
        if (!pNearest || fDistance < fNearest)
        {
            pNearest = pGroup;
            fNearest = fDistance;
        }
    }
    return pNearest;
}

CPowderGroup* CGameScene::FindMarkedGroup() const
{
    for (CPowderGroup* pGroup : m_Groups)
    {
        if (pGroup->HasOverrideColor())
            return pGroup;
    }
    return nullptr;
}

int CGameScene::IsGroupControlled(const CPowderGroup* pGroup) const
{
    return FindControllerOfGroup(pGroup) != nullptr ? 1 : 0;
}

// A null pGroup matches the first controller that has no group.
CPlayerController* CGameScene::FindControllerOfGroup(const CPowderGroup* pGroup) const
{
    for (std::uint32_t i = 0; i < m_nControllers && i < kMaxPlayerControllers; ++i)
    {
        CPlayerController* pController = m_apControllers[i];
        if (pController && pController->m_pGroup == pGroup)
            return pController;
    }
    return nullptr;
}

int CGameScene::IsIdle() const
{
    if (m_bGroupsPending)
        return 0;
    for (const CPowderGroup* pGroup : m_Groups)
    {
        if (pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT)
            return 0;
    }
    return 1;
}

int CGameScene::HasAtMostOneBomb() const
{
    int nBombs = 0;
    for (const CPowderBall* pPowder : m_Powders)
    {
        // The count rises only for bombs, and the walk stops at the second one.
        if (pPowder->IsBomb() && ++nBombs > 1)
            return 0;
    }
    return 1;
}

// Reads the per-colour counters and not the balls, so the answer is only as current as those
// counters.
int CGameScene::HasNoUnlitBombs() const
{
    for (std::uint32_t nCount : m_anColorUnlitBombs)
    {
        if (nCount != 0)
            return 0;
    }
    return 1;
}

void CGameScene::PauseEffects()
{
    if (m_pParticles)
        m_pParticles->OnLostDevice();
    for (CPowderGroup* pGroup : m_Groups)
    {
        if (pGroup->m_pFace)
            pGroup->m_pFace->OnLostDevice();
    }
}

void CGameScene::ResumeEffects()
{
    if (m_pParticles)
        m_pParticles->OnResetDevice();
    for (CPowderGroup* pGroup : m_Groups)
    {
        if (pGroup->m_pFace)
            pGroup->m_pFace->OnResetDevice();
    }
    // Render targets lose their contents when a Direct3D 9 device is reset, so they are flagged to
    // be started afresh.
    m_bClearTargets = 1;
}

void CGameScene::ClearTransientEffects()
{
    if (m_pCamera)
        m_pCamera->RandomizeDrift();
    if (m_pSprites)
        m_pSprites->KillKind(kKillOnModeSwitchSpriteKind);
    if (m_pLevelIntro)
        m_pLevelIntro->SkipToEnd();
    if (m_pParticles)
    {
        for (int nType : kSlicesClearedOnModeSwitch)
        {
            if (nType < m_pParticles->GetTypeCount())
                m_pParticles->ClearParticles(nType);
        }
    }
}

void CGameScene::PostStepUpdate()
{
    // Losses come before recycling: a ball that its group lets go of here can be freed in the same
    // call, otherwise it would wait for the next one.
    ProcessGroupLosses();
    RecycleRemovedPowders();
    if (m_pParticles)
    {
        // The confetti job has to finish before the vertex buffers are filled from the particles.
        m_pParticles->WaitForConfettiUpdate();
        m_pParticles->FillVertexBuffers();
    }
    if (m_pSprites)
        m_pSprites->RemoveDead();
}

void CGameScene::ProcessGroupLosses()
{
    if (!m_bEditMode)
        ProcessAllGroupLosses();
}

void CGameScene::ProcessAllGroupLosses()
{
    int i = 0;
    while (i < m_Groups.GetSize())
    {
        CPowderGroup* pGroup = m_Groups[i];
        const int bLeft = pGroup->ProcessLosses();
        // The next group moved into this slot: examine it. A report that does not match the list
        // moves on, so it cannot hold the walk on one index.
        const bool bStillHere = i < m_Groups.GetSize() && m_Groups[i] == pGroup;
        // With groups A, B, C and i at 0, A leaving puts B in slot 0, so i stays 0 and B is
        // examined next.
        if (bLeft && !bStillHere)
            continue;
        ++i;
    }
}

void CGameScene::RecycleRemovedPowders()
{
    // Balls are gathered here first and freed after the walk, so the pool's used runs do not
    // change while they are being followed.
    m_FreePowders.Resize(0);
    for (const auto* pRun = m_PowderPool.GetUsedRuns(); pRun; pRun = pRun->pNext)
    {
        CPowderBall* pFirst = m_PowderPool.GetData() + m_PowderPool.RunStart(pRun);
        for (int i = 0; i < pRun->nLength; ++i)
        {
            CPowderBall& powder = pFirst[i];
            // A body with confetti still stuck to it waits for the next frame; one that a broken group
            // still holds waits for the group's loss bookkeeping to let go of it; one that the stunt
            // tracker marked this update is still read by a stunt and waits until it is marked no more.
            if (!powder.m_bRemoved || powder.m_bListed || powder.m_nConfettiHits != 0 ||
                IsHeldByGroup(powder))
                continue;
            // Testing the mark also clears it, so a ball that is not marked again before the next
            // call is freed then, if the other conditions still hold.
            if (powder.m_bTracked)
                powder.m_bTracked = 0;
            else
                m_FreePowders.Add(&powder);
        }
    }
    for (CPowderBall* pPowder : m_FreePowders)
        m_PowderPool.Free(pPowder, 1);
}

BombDetonationList& CGameScene::GetBombDetonations()
{
    if (!m_pBombGroups)
        m_pBombGroups = new BombDetonationList();
    return *m_pBombGroups;
}
