#include "powder/Physics/PhysicsStep.h"

#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PhysicsGroup.h"
#include "powder/Physics/PhysicsHost.h"
#include "powder/Physics/PhysicsStepRules.h"
#include "powder/Physics/PowderPhysics.h"

#include <cmath>

namespace
{
constexpr float kStickyMinDistance = 1e-6f;
// The binding holds while the ball stays in front of the segment at least this steeply.
constexpr float kStickyMinSine = 0.5f;

D3DXVECTOR2 CarrierVelocity(const CBasicBall& ball)
{
    return ball.m_pRestLine ? ball.m_pRestLine->m_vVelocity : D3DXVECTOR2();
}

// The ball follows the animated line it rests on: its sweep starts where the line carried the point
// of its last contact.
void PinToCarrier(CBasicBall& ball)
{
    D3DXVECTOR4 vPinned;
    D3DXVec4Transform(&vPinned, &ball.m_vRestLocal, &ball.m_pRestLine->m_matTransform);
    ball.m_vPrevPos = D3DXVECTOR2(vPinned.x, vPinned.y);
}
} // namespace

CPhysicsStep::CPhysicsStep(CPowderPhysics& world, IPhysicsStepRules& rules, ICollisionRules& contactRules)
    : m_World(world), m_Rules(rules), m_Pass(world, contactRules)
{
}

void CPhysicsStep::Run(const TStepSettings& settings, const DynArray<CLineObject*>& lines,
                       DynArray<CBasicBall*>& balls, IPhysicsGroup* pSolo)
{
    m_Rules.BeginStep();
    for (CLineObject* pLine : lines)
        pLine->UpdateAnimation(settings.fStepTime, m_World.GetGrid());
    DynArray<CBasicBall*>& stepped = pSolo ? pSolo->GetPhysicsBalls() : balls;
    const int n = stepped.GetSize();
    m_Rules.BeforeForces();
    ApplyForces(settings, stepped, n);
    m_Rules.BeforeSolvers(pSolo);
    SolveBodies();
    if (n > 0 && settings.bContacts)
        m_Pass.Run(stepped);
    m_Rules.AfterContacts();
    if (pSolo)
        DampSolo(*pSolo);
    if (m_Rules.HoldsMotion())
        return;
    m_World.IntegrateGroups(pSolo);
    m_Rules.AfterIntegration();
}

CPhysicsStep::TGroupForces CPhysicsStep::ReadGroupForces(const IPhysicsGroup* pGroup)
{
    TGroupForces forces;
    if (!pGroup)
        return forces;
    forces.fGravityShare = pGroup->GetGravityShare();
    forces.bScripted = pGroup->GetPhysicsState() == kGroupStateEntryFlight;
    forces.bPulledHome = pGroup->IsPulledHome();
    forces.bActing = pGroup->IsActing();
    return forces;
}

void CPhysicsStep::ApplyForces(const TStepSettings& settings, DynArray<CBasicBall*>& balls, int nCount)
{
    const IPhysicsHost* pHost = m_World.GetHost();
    // The balls of one powder ball mostly follow one another: their group is asked for once.
    const CPowderBall* pLastPowder = nullptr;
    TGroupForces group;
    for (int i = 0; i < nCount; ++i)
    {
        CBasicBall& ball = *balls[i];
        if (!ball.m_pPowder || ball.m_pPowder != pLastPowder)
        {
            pLastPowder = ball.m_pPowder;
            group = ReadGroupForces(pHost ? pHost->GetBallGroup(ball) : nullptr);
        }
        ApplyBallForces(settings, ball, group);
    }
}

void CPhysicsStep::ApplyBallForces(const TStepSettings& settings, CBasicBall& ball, const TGroupForces& group)
{
    // Level units are y-up: gravity pulls toward -y.
    ball.m_vForce = D3DXVECTOR2(0.0f, -(group.fGravityShare * (settings.fGravity * ball.m_fMass)));
    // The entry flight moves its balls by script.
    if (group.bScripted)
        return;
    if (group.bPulledHome)
        ball.m_vForce = (ball.m_vHomePos - ball.m_vPos) * settings.fHomeK - ball.m_vVel * settings.fHomeD;
    if (ball.m_pRestLine && ball.m_pRestLine->m_pAnimation)
        PinToCarrier(ball);
    if (ball.m_pStickyLine)
        PullStickyBall(ball, group.bActing);
}

void CPhysicsStep::PullStickyBall(CBasicBall& ball, bool bActing)
{
    IPhysicsHost* pHost = m_World.GetHost();
    const CLineObject& line = *ball.m_pStickyLine;
    D3DXVECTOR2 vAnchor;
    if (!ball.GetStickyAnchor(&vAnchor) || !line.m_pDirections)
    {
        if (pHost)
            ball.Unstick(*pHost);
        return;
    }
    const D3DXVECTOR2 d = vAnchor - ball.m_vPos;
    const float fDistance = std::sqrt(d.x * d.x + d.y * d.y);
    if (fDistance <= kStickyMinDistance)
        return;
    const D3DXVECTOR2 u = d / fDistance;
    const float r = ball.m_fRadius + line.m_fRadius;
    const D3DXVECTOR2 vOffset = d - u * r;
    const D3DXVECTOR2& dir = line.m_pDirections[ball.m_dwStickyIndex];
    const float fSine = dir.x * u.y - dir.y * u.x;
    const float fOffset = std::sqrt(vOffset.x * vOffset.x + vOffset.y * vOffset.y);
    // While an action is under way the binding is never broken here.
    if ((fSine < kStickyMinSine || fOffset > r) && !bActing)
    {
        if (pHost)
            ball.Unstick(*pHost);
        return;
    }
    ball.m_vForce += vOffset * ball.m_fStickyK;
}

void CPhysicsStep::SolveBodies()
{
    m_World.PadSolverArrays();
    m_World.SolveSprings(0, m_World.m_Springs.GetSize());
    m_World.SolveAreaElements(0, m_World.m_Elements.GetSize());
}

// A group stepped by itself (settling in the editor) is damped against what carries it, when it is in
// play.
void CPhysicsStep::DampSolo(IPhysicsGroup& solo)
{
    const IPhysicsHost* pHost = m_World.GetHost();
    const int nGroups = pHost ? pHost->GetGroupCount() : 0;
    for (int g = 0; g < nGroups; ++g)
    {
        if (pHost->GetGroup(g) != &solo)
            continue;
        for (CBasicBall* pBall : solo.GetPhysicsBalls())
            pBall->m_vForce -= (pBall->m_vVel - CarrierVelocity(*pBall)) * kSoloDamping;
        solo.OnPhysicsStep();
        return;
    }
}
