/*
 * Ends the active powder groups and clears what goes with them, such as the camera's target, bomb
 * groups and sprites. ClearRoundGroups works out from the clip state whether coins may stay, and
 * EndEveryGroup applies that to each group. Losses are processed and removed groups flushed only
 * after every group has been told to end.
 */
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr int kRoundSpriteKind = 9;
} // namespace

void CGameScene::ClearRoundGroups(bool bBreakApart, bool bKeepRoundProgress)
{
    m_ControllableGroups.Resize(0);
    // In a full recording m_bSharedClip is 1, so coins are popped there; they stay only in a clip
    // that is not shared.
    const bool bKeepPickups = (m_bRecording || m_bPlaying) && !m_bSharedClip && !bKeepRoundProgress;
    // The ramp back to normal speed starts now.
    if (m_bSlowMotion)
        m_nSlowFrame = m_nSlowRampIn + m_nSlowHold;
    if (m_pCamera)
        m_pCamera->ReleaseTarget();
    if (m_pBombGroups)
        ClearBombDetonationGroups(*m_pBombGroups);
    if (m_pSprites)
        m_pSprites->KillKind(kRoundSpriteKind);
    if (m_pParticles && m_pParticles->GetSlice(PARTICLE_LIQUID).LiveCount() != 0)
        FlagLiquidParticles();
    EndEveryGroup(bBreakApart, bKeepPickups);
    if (m_pCurrentRound)
    {
        for (CRoundTarget& target : m_pCurrentRound->m_Targets)
            target.OnRestart();
        m_pCurrentRound->HideTargetSprites();
    }
    ProcessAllGroupLosses();
    FlushRemovedGroups();
    if (bKeepRoundProgress && m_pCurrentRound)
        m_pCurrentRound->m_bSpawning = 0;
}

void CGameScene::EndEveryGroup(bool bBreakApart, bool bKeepPickups)
{
    // A copy: ending a group may change the active list.
    DynArray<CPowderGroup*> groups;
    for (CPowderGroup* pGroup : m_Groups)
        groups.Add(pGroup);
    for (CPowderGroup* pGroup : groups)
    {
        // Breaking apart takes precedence: coins go too, even when pickups are to be kept.
        if (bBreakApart)
            pGroup->BreakApart();
        else if (pGroup->m_nJellyType != JELLY_COIN)
            pGroup->Burst(1, 0, 0, 0);
        else if (!bKeepPickups)
            pGroup->Pop();
    }
}
