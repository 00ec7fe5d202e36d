#include "powder/Physics/PhysicsStep.h"

#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "coreengine/ThreadWork/WorkRegionHold.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PhysicsClock.h"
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

// Bodies or groups per block of a stage over nItems of them, cut as the stages over the step's nBalls
// balls are (nBlockBalls each): the items hold the balls in about the list's order, so a block then holds
// about the bodies or groups of a block of balls.
std::uint32_t ItemsPerPooledBlock(std::uint32_t nItems, std::uint32_t nBalls, std::uint32_t nBlockBalls)
{
    const std::uint64_t nPerBlock =
        nBalls > 0 ? (std::uint64_t{nItems} * nBlockBalls + nBalls / 2) / nBalls : std::uint64_t{nItems};
    return nPerBlock > 0 ? static_cast<std::uint32_t>(nPerBlock) : 1u;
}

// Adds the time since its last mark to a part of the step; reads no clock without a timer.
class CStepPartClock
{
public:
    explicit CStepPartClock(TStepPartTimes* pTimes)
        : m_pTimes(pTimes), m_nLast(pTimes ? PhysicsNowNanoseconds() : 0)
    {
    }

    void Mark(EStepPart part)
    {
        if (!m_pTimes)
            return;
        const std::int64_t nNow = PhysicsNowNanoseconds();
        m_pTimes->anNanoseconds[part] += nNow - m_nLast;
        m_nLast = nNow;
    }

private:
    TStepPartTimes* m_pTimes;
    std::int64_t m_nLast;
};
} // namespace

CPhysicsStep::CPhysicsStep(CPowderPhysics& world, IPhysicsStepRules& rules, ICollisionRules& contactRules)
    : m_World(world), m_Rules(rules), m_Pass(world, contactRules)
{
    m_Pass.SetMinPooledSnapshot(kMinPooledBalls);
}

void CPhysicsStep::Run(const TStepSettings& settings, const DynArray<CLineObject*>& lines,
                       DynArray<CBasicBall*>& balls, IPhysicsGroup* pSolo)
{
    CStepPartClock clock(m_pPartTimes);
    m_Rules.BeginStep();
    for (CLineObject* pLine : lines)
        pLine->UpdateAnimation(settings.fStepTime, m_World.GetGrid());
    DynArray<CBasicBall*>& stepped = pSolo ? pSolo->GetPhysicsBalls() : balls;
    const int n = stepped.GetSize();
    m_Rules.BeforeForces();
    m_Rules.BeginAging();
    CThreadWorkManager& pool = WorkManager();
    const bool bPool = UsesPool(pool, n);
    const bool bEveryPass = bPool && n >= m_nMinPooledBalls;
    // A region for this step alone, unless the caller holds one for all the steps of an update.
    const CWorkRegionHold region(pool, bPool);
    m_nBodies = m_Rules.GetBodyCount();
    clock.Mark(kStepPartRules);
    if (bEveryPass)
    {
        ApplyForcesOnPool(settings, stepped, n);
        clock.Mark(kStepPartForces);
    }
    else
    {
        ApplyForces(settings, stepped, 0, n, nullptr);
        clock.Mark(kStepPartForces);
        m_Rules.PreStepBodies(0, m_nBodies);
        clock.Mark(kStepPartBodies);
        m_Rules.AgeStepRecords(0, m_Rules.GetStepGroupCount());
        clock.Mark(kStepPartRules);
        m_Rules.MeasureStepGroups(0, m_Rules.GetStepGroupCount());
    }
    m_Rules.BeforeSolvers(pSolo);
    clock.Mark(kStepPartGroups);

    // Springs and area elements, then the collision pass's visits; the pass's snapshot of the balls
    // shares the first stage with the springs, which leave positions alone.
    m_Stages.clear();
    m_Joint = TJointStage();
    const int nRecords = m_World.m_Springs.GetSize() + m_World.m_Elements.GetSize();
    const bool bSolversOnPool = bEveryPass && nRecords >= m_nMinPooledRecords;
    if (bSolversOnPool)
        m_Joint.second = m_Solvers.Prepare(m_World, m_Stages);
    else
        m_Solvers.SolveHere(m_World);
    clock.Mark(kStepPartSolvers);
    const bool bContacts = n > 0 && settings.bContacts;
    TWorkStage visits;
    if (bContacts)
        m_Pass.Begin(stepped, bPool, m_Joint.first, visits);
    m_Stages.insert(m_Stages.begin(), m_Joint.Stage());
    m_Stages.push_back(visits);
    RunStages(bPool);
    // The pass's logs reach only the bodies, the groups and the pressure matrix unless they hold events:
    // then they are applied here, else in the integration's stage, which touches none of those.
    const bool bMergeInIntegration =
        bContacts && bEveryPass && !pSolo && !m_Pass.LoggedEvents() && !m_Rules.HoldsMotion();
    if (bContacts && !bMergeInIntegration)
        m_Pass.Finish();
    clock.Mark(kStepPartContacts);
    m_Rules.AfterContacts();
    if (pSolo)
        DampSolo(*pSolo);
    clock.Mark(kStepPartRules);
    if (m_Rules.HoldsMotion())
    {
        if (bMergeInIntegration)
            m_Pass.Finish();
        return;
    }
    if (bEveryPass && !pSolo)
    {
        m_Stages.clear();
        if (!m_Integration.Prepare(m_World, m_Stages, bMergeInIntegration ? &m_Pass : nullptr))
            m_Pass.Finish();
        RunStages(true);
        m_Integration.Finish();
    }
    else
    {
        m_World.IntegrateGroups(pSolo);
    }
    clock.Mark(kStepPartIntegration);
    m_Rules.AfterIntegration();
    clock.Mark(kStepPartRules);
}

void CPhysicsStep::RunStages(bool bPool)
{
    if (!bPool)
    {
        RunStagesHere(m_Stages);
        return;
    }
    const std::int64_t nStart = m_pPartTimes ? PhysicsNowNanoseconds() : 0;
    WorkManager().RunStages(m_Stages.data(), static_cast<std::uint32_t>(m_Stages.size()));
    if (m_pPartTimes)
        m_pPartTimes->nStageListNanoseconds += PhysicsNowNanoseconds() - nStart;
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

inline bool CPhysicsStep::ApplyBallForces(const TStepSettings& settings, CBasicBall& ball,
                                          const TGroupForces& group)
{
    // Level units are y-up: gravity pulls toward -y.
    ball.m_vForce = D3DXVECTOR2(0.0f, -(group.fGravityShare * (settings.fGravity * ball.m_fMass)));
    // The entry flight moves its balls by script. Most balls are held by nothing else: they end here,
    // in the loop over the balls.
    if (group.bScripted || !(group.bPulledHome || ball.m_pRestLine || ball.m_pStickyLine))
        return true;
    return ApplyHoldingForces(settings, ball, group);
}

// pReleased null: bindings end at once; otherwise the balls whose bindings end are listed there.
void CPhysicsStep::ApplyForces(const TStepSettings& settings, DynArray<CBasicBall*>& balls, int nFirst,
                               int nEnd, std::vector<CBasicBall*>* pReleased)
{
    const IPhysicsHost* pHost = m_World.GetHost();
    // The balls of one powder ball mostly follow one another: their group is asked for once.
    const CPowderBall* pLastPowder = nullptr;
    TGroupForces group;
    // The forces are the step's first touch of every ball record, which the last step's collision pass
    // and integration have pushed out of the caches: the record kForcesAhead places on is asked for
    // before this one is written. Only its first line: it holds everything a ball held by nothing is
    // read for (mass, rest line, sticky line).
    CBasicBall* const* const ppBalls = balls.GetData();
    for (int i = nFirst; i < nEnd; ++i)
    {
        if (i + kForcesAhead < nEnd)
            __builtin_prefetch(ppBalls[i + kForcesAhead], 1);
        CBasicBall& ball = *ppBalls[i];
        if (!ball.m_pPowder || ball.m_pPowder != pLastPowder)
        {
            pLastPowder = ball.m_pPowder;
            group = ReadGroupForces(pHost ? pHost->GetBallGroup(ball) : nullptr);
        }
        if (ApplyBallForces(settings, ball, group))
            continue;
        if (pReleased)
            pReleased->push_back(&ball);
        else
            Release(ball);
    }
}

void CPhysicsStep::ApplyForcesOnPool(const TStepSettings& settings, DynArray<CBasicBall*>& balls, int nCount)
{
    const std::uint32_t nPooledBalls = CCollisionPass::PooledBlockBalls(static_cast<std::uint32_t>(nCount));
    const int nBlockBalls = m_nForceBlockBalls > 0 ? m_nForceBlockBalls : static_cast<int>(nPooledBalls);
    const std::uint32_t nBlocks =
        BlocksOf(static_cast<std::uint32_t>(nCount), static_cast<std::uint32_t>(nBlockBalls));
    if (m_Releases.size() < nBlocks)
        m_Releases.resize(nBlocks);
    auto forces = [&](std::uint32_t nBlock)
    {
        std::vector<CBasicBall*>& released = m_Releases[nBlock].balls;
        released.clear();
        const int nFirst = static_cast<int>(nBlock) * nBlockBalls;
        ApplyForces(settings, balls, nFirst, nCount - nFirst < nBlockBalls ? nCount : nFirst + nBlockBalls,
                    &released);
    };
    // The bodies' own work reads neither the forces nor the bindings, and the forces read nothing it
    // writes: the two share a stage.
    const std::uint32_t nBlockBodies =
        m_nBlockBodies > 0 ? static_cast<std::uint32_t>(m_nBlockBodies)
                           : ItemsPerPooledBlock(m_nBodies, static_cast<std::uint32_t>(nCount), nPooledBalls);
    auto bodies = [&](std::uint32_t nBlock)
    {
        const std::uint32_t nFirst = nBlock * nBlockBodies;
        m_Rules.PreStepBodies(nFirst, m_nBodies - nFirst < nBlockBodies ? m_nBodies : nFirst + nBlockBodies);
    };
    // The groups' preparation reads the balls' positions and velocities, which neither writes.
    const std::uint32_t nGroups = m_Rules.GetStepGroupCount();
    const std::uint32_t nBlockGroups =
        m_nBlockGroups > 0 ? static_cast<std::uint32_t>(m_nBlockGroups)
                           : ItemsPerPooledBlock(nGroups, static_cast<std::uint32_t>(nCount), nPooledBalls);
    auto groups = [&](std::uint32_t nBlock)
    {
        const std::uint32_t nFirst = nBlock * nBlockGroups;
        m_Rules.PrepareStepGroups(nFirst, nGroups - nFirst < nBlockGroups ? nGroups : nFirst + nBlockGroups);
    };
    // The records that fade touch none of the rest: cut as the groups' preparation, so that each group's
    // record ages where the group is prepared, and where the contacts' logs are later applied to it.
    auto age = [&](std::uint32_t nBlock)
    {
        const std::uint32_t nFirst = nBlock * nBlockGroups;
        m_Rules.AgeStepRecords(nFirst, nGroups - nFirst < nBlockGroups ? nGroups : nFirst + nBlockGroups);
    };
    m_ForcesJoint = {PhysicsStage(forces, nBlocks), PhysicsStage(bodies, BlocksOf(m_nBodies, nBlockBodies))};
    m_GroupsJoint = {m_ForcesJoint.Stage(), PhysicsStage(groups, BlocksOf(nGroups, nBlockGroups))};
    m_AgeJoint = {m_GroupsJoint.Stage(), PhysicsStage(age, BlocksOf(nGroups, nBlockGroups))};
    m_Stages.assign(1, m_AgeJoint.Stage());
    // The groups' measures take the sums of that stage, and a group's measures may slow its balls,
    // whose velocities the forces and the bodies' work read: a stage of their own, cut as the
    // preparation was, so that each group is measured where it was prepared.
    auto measures = [&](std::uint32_t nBlock)
    {
        const std::uint32_t nFirst = nBlock * nBlockGroups;
        m_Rules.MeasureStepGroups(nFirst, nGroups - nFirst < nBlockGroups ? nGroups : nFirst + nBlockGroups);
    };
    m_Stages.push_back(PhysicsStage(measures, BlocksOf(nGroups, nBlockGroups)));
    RunStages(true);
    // Nothing else in the forces or the bodies' work reads a binding or what its end changes in the
    // body.
    for (std::uint32_t k = 0; k < nBlocks; ++k)
    {
        for (CBasicBall* pBall : m_Releases[k].balls)
            Release(*pBall);
    }
}

void CPhysicsStep::Release(CBasicBall& ball)
{
    if (IPhysicsHost* pHost = m_World.GetHost())
        ball.Unstick(*pHost);
}

bool CPhysicsStep::ApplyHoldingForces(const TStepSettings& settings, CBasicBall& ball,
                                      const TGroupForces& group)
{
    if (group.bPulledHome)
        ball.m_vForce = (ball.m_vHomePos - ball.m_vPos) * settings.fHomeK - ball.m_vVel * settings.fHomeD;
    if (ball.m_pRestLine && ball.m_pRestLine->m_pAnimation)
        PinToCarrier(ball);
    return !ball.m_pStickyLine || PullStickyBall(ball, group.bActing);
}

bool CPhysicsStep::PullStickyBall(CBasicBall& ball, bool bActing)
{
    const CLineObject& line = *ball.m_pStickyLine;
    D3DXVECTOR2 vAnchor;
    if (!ball.GetStickyAnchor(&vAnchor) || !line.m_pDirections)
        return false;
    const D3DXVECTOR2 d = vAnchor - ball.m_vPos;
    const float fDistance = std::sqrt(d.x * d.x + d.y * d.y);
    if (fDistance <= kStickyMinDistance)
        return true;
    const D3DXVECTOR2 u = d / fDistance;
    const float r = ball.m_fRadius + line.m_fRadius;
    const D3DXVECTOR2 vOffset = d - u * r;
    const D3DXVECTOR2& dir = line.m_pDirections[ball.m_dwStickyIndex];
    const float fSine = dir.x * u.y - dir.y * u.x;
    const float fOffset = std::sqrt(vOffset.x * vOffset.x + vOffset.y * vOffset.y);
    // While an action is under way the binding is never broken here.
    if ((fSine < kStickyMinSine || fOffset > r) && !bActing)
        return false;
    ball.m_vForce += vOffset * ball.m_fStickyK;
    return true;
}

bool CPhysicsStep::UsesPool(const CThreadWorkManager& pool, int nBalls)
{
    return nBalls > 0 && CCollisionPass::UsesPool(pool, static_cast<std::uint32_t>(nBalls));
}

void CPhysicsStep::SetBlockSizes(const TStepBlockSizes& sizes)
{
    m_nForceBlockBalls = sizes.nForceBalls > 0 ? sizes.nForceBalls : 0;
    m_nBlockBodies = sizes.nBodies > 0 ? sizes.nBodies : 0;
    m_nBlockGroups = sizes.nGroups > 0 ? sizes.nGroups : 0;
    m_Solvers.SetBlockRecords(sizes.nSolverRecords);
    m_Solvers.SetLargeClusterRecords(sizes.nLargeClusterRecords);
    m_Pass.SetBlockSizes(sizes.nCollisionBalls, sizes.nSnapshotBalls);
    m_Integration.SetSliceBalls(sizes.nIntegrationBalls);
}

void CPhysicsStep::SetPoolEveryPass(bool bEvery)
{
    m_nMinPooledBalls = bEvery ? 0 : kMinPooledBalls;
    m_nMinPooledRecords = bEvery ? 0 : kMinPooledRecords;
    m_Pass.SetMinPooledSnapshot(bEvery ? 0 : kMinPooledBalls);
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
