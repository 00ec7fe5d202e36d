#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameScene.h"

namespace
{
// A broken body's pieces no longer count hits.
constexpr float kBrokenHitTimer = -1.0f;

// Every spring and element of the ball leaves the world and goes back to its pool.
void DissolveLinksOf(CBasicBall& ball, CPowderPhysics& physics)
{
    while (!ball.m_Springs.IsEmpty())
        physics.RemoveSpring(ball.m_Springs[ball.m_Springs.GetSize() - 1]);
    while (!ball.m_Elements.IsEmpty())
        physics.RemoveAreaElement(ball.m_Elements[ball.m_Elements.GetSize() - 1]);
}
} // namespace

void CPowderGroup::BreakApart()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (m_pFace)
    {
        ReturnFace();
        m_pFace = nullptr;
    }
    m_dwNumBalls = static_cast<std::uint32_t>(m_Balls.GetSize());
    const float fSceneTime = pScene ? pScene->m_fSceneTime : 0.0f;
    for (CPowderBall* pPowder : m_Powders)
    {
        pPowder->ReleaseLedClipOn();
        pPowder->m_bRemoved = 1;
        pPowder->m_fRemovalTime = fSceneTime;
    }
    if (pScene && pScene->m_pPhysics)
    {
        for (CBasicBall* pBall : m_Balls)
            DissolveLinksOf(*pBall, *pScene->m_pPhysics);
    }
    for (CPowderBall* pPowder : m_Powders)
    {
        pPowder->m_Springs.Resize(0);
        pPowder->m_Elements.Resize(0);
    }
    m_Springs.Resize(0);
    m_Elements.Resize(0);
    m_AttachSprings.Resize(0);
    m_AttachElements.Resize(0);
    m_Attachments.Resize(0);
    m_dwNumSprings = 0;
    m_dwNumElements = 0;
    // The balls stay in the group and the world and fall freely until the group's losses take them.
    for (CBasicBall* pBall : m_Balls)
    {
        if (pScene && pScene->m_pGrid)
            pScene->m_pGrid->RemoveBall(pBall);
        pBall->m_dwBallFlags |= kBallFlagLoose;
    }
    for (CPowderBall* pPowder : m_Powders)
        pPowder->m_fHitTimer = kBrokenHitTimer;
    if (pScene)
    {
        for (CPowderBall* pPowder : m_Powders)
            pScene->RemovePowderBall(pPowder);
    }
    m_bBroken = 1;
}
