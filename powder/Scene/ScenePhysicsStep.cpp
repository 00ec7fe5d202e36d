#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/LevelEditorHook.h"

#include <cmath>

namespace
{
// Share of gravity at the start of the state after a spent action; it fades to 0 over the state.
constexpr float kAfterActionGravity = 0.3f;
constexpr float kStickyMinDistance = 1e-6f;
// The binding holds while the ball stays in front of the segment at least this steeply.
constexpr float kStickyMinSine = 0.5f;
constexpr float kSoloDamping = 1000.0f;

CPowderGroup* GroupOf(const CBasicBall& ball)
{
    return ball.m_pPowder ? ball.m_pPowder->m_pGroup : nullptr;
}

// A zero or negative length means the state is over: no pull remains (and nothing is divided by 0).
float AfterActionGravityShare(const CPowderGroup& group)
{
    if (!(group.m_fStateDuration > 0.0f))
        return 0.0f;
    return (1.0f - group.m_fStateTime / group.m_fStateDuration) * kAfterActionGravity;
}

D3DXVECTOR2 CarrierVelocity(const CBasicBall& ball)
{
    return ball.m_pRestLine ? ball.m_pRestLine->m_vVelocity : D3DXVECTOR2();
}
} // namespace

void CGameScene::StepPhysics(CPowderGroup* pGroup)
{
    ++m_dwStepCounter;
    OfferRecordedStunts();
    UpdateGroupPressure(0);
    for (CLineObject* pLine : m_LineObjects)
        pLine->UpdateAnimation(m_fStepTime, m_pGrid);
    DynArray<CBasicBall*>& balls = pGroup ? pGroup->m_Balls : m_Balls;
    const int n = balls.GetSize();
    if (GetGameModeRules(m_nGameMode).bTouchDetonatesBombs)
        DetonateTouchedBombs();
    for (int i = 0; i < n; ++i)
        ApplyStepForces(*balls[i]);
    for (CPowderBall* pPowder : m_Powders)
        pPowder->PreStep();
    for (CPowderGroup* pActive : m_Groups)
        pActive->Update();
    if (pGroup && m_pEditorHook)
        m_pEditorHook->ApplyDragForces(pGroup);
    SolveBodies();
    RunCollisionPass(balls, n);
    for (CPowderGroup* pActive : m_Groups)
    {
        if (pActive->m_nState == GROUP_STATE_ENTRY_FLIGHT)
            pActive->UpdateEntryFlight();
    }
    if (pGroup)
        DampSoloGroup(*pGroup);
    if (m_bEditMode && !m_bSingleStep)
        return;
    m_pPhysics->IntegrateGroups(pGroup);
    if (m_bContactPasses)
        DetectNudges();
}

void CGameScene::OfferRecordedStunts()
{
    if (!IsClipPlayback())
        return;
    while (const CRecorderEvent* pEvent = m_pRecorder->NextStuntEventNow())
    {
        if (!m_pCurrentRound)
            continue;
        const int nType = static_cast<int>(pEvent->GetWord(CRecorderEvent::kWordKey));
        const D3DXVECTOR2 vPosition(pEvent->GetFloat(CRecorderEvent::kWordValue0),
                                    pEvent->GetFloat(CRecorderEvent::kWordValue1));
        for (CRoundTarget& target : m_pCurrentRound->m_Targets)
        {
            if (target.OnStunt(nType, vPosition))
                break;
        }
    }
}

void CGameScene::ApplyStepForces(CBasicBall& ball)
{
    CPowderGroup* pGroup = GroupOf(ball);
    // Level units are y-up: gravity pulls toward -y.
    const float fWeight = m_fGravity * ball.m_fMass;
    const bool bAfterAction = pGroup && pGroup->m_nState == GROUP_STATE_AFTER_ACTION;
    ball.m_vForce = D3DXVECTOR2(0.0f, -(bAfterAction ? AfterActionGravityShare(*pGroup) * fWeight : fWeight));
    // The entry flight moves its balls by script.
    if (pGroup && pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT)
        return;
    if (pGroup && pGroup->m_nJellyType == JELLY_COIN)
        ball.m_vForce = (ball.m_vHomePos - ball.m_vPos) * m_fPowderBaseK - ball.m_vVel * m_fPowderBaseD;
    if (ball.m_pRestLine && ball.m_pRestLine->m_pAnimation)
        PinToCarrier(ball);
    if (ball.m_pStickyLine)
        PullStickyBall(ball, pGroup);
}

void CGameScene::PinToCarrier(CBasicBall& ball)
{
    D3DXVECTOR4 vPinned;
    D3DXVec4Transform(&vPinned, &ball.m_vRestLocal, &ball.m_pRestLine->m_matTransform);
    ball.m_vPrevPos = D3DXVECTOR2(vPinned.x, vPinned.y);
}

void CGameScene::PullStickyBall(CBasicBall& ball, const CPowderGroup* pGroup)
{
    const CLineObject& line = *ball.m_pStickyLine;
    const std::uint32_t i = ball.m_dwStickyIndex;
    if (i >= line.m_dwNumLines || !line.m_pPoints || !line.m_pDirections)
    {
        ball.Unstick(m_PhysicsHost);
        return;
    }
    const float t = ball.m_fStickyParam;
    const D3DXVECTOR2 vAnchor = line.m_pPoints[i] * (1.0f - t) + line.m_pPoints[i + 1] * t;
    const D3DXVECTOR2 d = vAnchor - ball.m_vPos;
    const float fDistance = std::sqrt(d.x * d.x + d.y * d.y);
    if (fDistance <= kStickyMinDistance)
        return;
    const D3DXVECTOR2 u = d / fDistance;
    const float r = ball.m_fRadius + line.m_fRadius;
    const D3DXVECTOR2 vOffset = d - u * r;
    const D3DXVECTOR2& dir = line.m_pDirections[i];
    const float fSine = dir.x * u.y - dir.y * u.x;
    const float fOffset = std::sqrt(vOffset.x * vOffset.x + vOffset.y * vOffset.y);
    const bool bActing = pGroup && pGroup->m_nActionMode != 0;
    // While an action is under way the binding is never broken here.
    if ((fSine < kStickyMinSine || fOffset > r) && !bActing)
    {
        ball.Unstick(m_PhysicsHost);
        return;
    }
    ball.m_vForce += vOffset * ball.m_fStickyK;
}

void CGameScene::SolveBodies()
{
    CPowderPhysics& physics = *m_pPhysics;
    physics.PadSolverArrays();
    physics.SolveSprings(0, physics.m_Springs.GetSize());
    physics.SolveAreaElements(0, physics.m_Elements.GetSize());
}

void CGameScene::RunCollisionPass(DynArray<CBasicBall*>& balls, int n)
{
    if (n <= 0 || !m_bContactPasses)
        return;
    m_CollisionPass.Run(balls);
}

void CGameScene::DampSoloGroup(CPowderGroup& group)
{
    for (CPowderGroup* pActive : m_Groups)
    {
        if (pActive != &group)
            continue;
        const int nBalls = group.m_Balls.GetSize();
        for (int i = 0; i < nBalls; ++i)
        {
            CBasicBall& ball = *group.m_Balls[i];
            ball.m_vForce -= (ball.m_vVel - CarrierVelocity(ball)) * kSoloDamping;
        }
        group.OnPhysicsStep();
        return;
    }
}
